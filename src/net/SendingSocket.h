// A UDP socket for sending, bound at once to a port the system picks but never
// to one of the ports this host listens on. Left to bind itself on its first
// datagram, a sending socket may draw the very port the program opens a
// listener on later (the search replies' or the write progress's), and that
// listener could then not be opened for as long as the sender lives.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "base/Addresses.h"
#include "net/UniqueFd.h"

namespace norvane {

// `flags` are added to SOCK_DGRAM | SOCK_CLOEXEC (SOCK_NONBLOCK, say). `local`
// is the address to send from; 0.0.0.0 lets the system choose per datagram.
// An invalid descriptor, with errno set, when no such port could be had.
UniqueFd OpenSendingSocket(std::initializer_list<std::uint16_t> portsKeptFree, int flags = 0,
                           const Ipv4Octets& local = {0, 0, 0, 0});

}  // namespace norvane

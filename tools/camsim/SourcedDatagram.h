// Sends a datagram from a chosen local address. Every loopback address is the
// host's own, so one unbound socket can speak for every simulated camera.
// Also the text the log gives a socket address.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <span>
#include <string>

#include "discovery/CameraPacket.h"

namespace norvane::camsim {

// True when the whole datagram was sent from `source` to `to`.
bool SendDatagramFrom(int socket, const Ipv4Octets& source, const sockaddr_in& to,
                      std::span<const std::uint8_t> datagram);

// "a.b.c.d:port".
std::string EndpointText(const sockaddr_in& address);

}  // namespace norvane::camsim

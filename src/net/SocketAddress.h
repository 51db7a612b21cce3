// Conversions between record octets and POSIX socket addresses.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <cstring>

#include "base/Addresses.h"

namespace norvane {

inline in_addr ToInAddr(const Ipv4Octets& octets) {
  in_addr addr{};
  std::memcpy(&addr, octets.data(), octets.size());
  return addr;
}

inline Ipv4Octets ToOctets(const in_addr& addr) {
  Ipv4Octets octets{};
  std::memcpy(octets.data(), &addr, octets.size());
  return octets;
}

inline sockaddr_in MakeSocketAddress(const Ipv4Octets& octets, std::uint16_t port) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  // `port` comes in host order; 0 lets bind pick one.
  addr.sin_port = htons(port);
  addr.sin_addr = ToInAddr(octets);
  return addr;
}

}  // namespace norvane

#include "net/LocalAddresses.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstring>

namespace norvane {

std::optional<std::vector<Ipv4Octets>> ListMulticastIpv4Addresses() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return std::nullopt;
  std::vector<Ipv4Octets> addresses;
  for (const ifaddrs* it = list; it != nullptr; it = it->ifa_next) {
    if (it->ifa_addr == nullptr || it->ifa_addr->sa_family != AF_INET) continue;
    if ((it->ifa_flags & IFF_UP) == 0 || (it->ifa_flags & IFF_MULTICAST) == 0) continue;
    const auto* in = reinterpret_cast<const sockaddr_in*>(it->ifa_addr);
    Ipv4Octets octets{};
    std::memcpy(octets.data(), &in->sin_addr, octets.size());
    addresses.push_back(octets);
  }
  ::freeifaddrs(list);
  return addresses;
}

}  // namespace norvane

/*
 * Copies the kernel's address list into values of its own, so they outlive the system's list, and
 * looks up entries in such a copy.
 */
#include "net/LocalInterfaces.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include "net/SocketAddress.h"

namespace norvane {

std::optional<std::vector<LocalInterface>> ListLocalInterfaces() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return std::nullopt;
  std::vector<LocalInterface> interfaces;
  for (const ifaddrs* it = list; it != nullptr; it = it->ifa_next) {
    // An interface may have no address at all; other families must be skipped before the casts to
    // sockaddr_in below.
    if (it->ifa_addr == nullptr || it->ifa_addr->sa_family != AF_INET) continue;
    LocalInterface entry;
    // Gives 0 if the interface vanished since the list was read.
    entry.index = ::if_nametoindex(it->ifa_name);
    entry.name = it->ifa_name;
    entry.address = ToOctets(reinterpret_cast<const sockaddr_in*>(it->ifa_addr)->sin_addr);
    // Without a netmask the mask stays all zero.
    if (it->ifa_netmask != nullptr) {
      entry.mask = ToOctets(reinterpret_cast<const sockaddr_in*>(it->ifa_netmask)->sin_addr);
    }
    entry.up = (it->ifa_flags & IFF_UP) != 0;
    entry.multicast = (it->ifa_flags & IFF_MULTICAST) != 0;
    interfaces.push_back(std::move(entry));
  }
  ::freeifaddrs(list);
  return interfaces;
}

// The result points into `interfaces`, so it is valid only while that vector lives unchanged.
const LocalInterface* FindLocalInterface(const std::vector<LocalInterface>& interfaces, unsigned index,
                                         const Ipv4Octets& address) {
  const LocalInterface* first = nullptr;
  for (const LocalInterface& entry : interfaces) {
    if (entry.index != index) continue;
    if (entry.address == address) return &entry;
    // Remembered as the fallback while the search for the exact address goes on.
    if (first == nullptr) first = &entry;
  }
  return first;
}

}  // namespace norvane

/*
 * Filters the interface list down to usable sending addresses, keeping an unreadable list
 * (nullopt) apart from one with no match (an empty vector).
 */
#include "net/LocalAddresses.h"

#include "net/LocalInterfaces.h"

namespace norvane {

std::optional<std::vector<Ipv4Octets>> ListMulticastIpv4Addresses() {
  const auto interfaces = ListLocalInterfaces();
  if (!interfaces) return std::nullopt;
  std::vector<Ipv4Octets> addresses;
  for (const LocalInterface& entry : *interfaces) {
    if (entry.up && entry.multicast) addresses.push_back(entry.address);
  }
  return addresses;
}

}  // namespace norvane

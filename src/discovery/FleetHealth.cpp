/*
 * Judges a camera's addresses and ports, puts health flags into words, and proposes an unused
 * address. The checks depend on their arguments alone: they return an answer and set no flag
 * themselves. Subnet work is done on 32-bit numbers, where one mask operation covers all four
 * octets, and ToAddress turns the chosen number back into octets.
 */
#include "discovery/FleetHealth.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>

namespace norvane {

namespace {

Ipv4Octets ToAddress(std::uint32_t number) {
  return {static_cast<std::uint8_t>(number >> 24), static_cast<std::uint8_t>(number >> 16),
          static_cast<std::uint8_t>(number >> 8), static_cast<std::uint8_t>(number)};
}

}  // namespace

std::string_view ToString(HealthFlag flag) {
  switch (flag) {
    case HealthFlag::kDuplicateMac: return "duplicate MAC";
    case HealthFlag::kDuplicateIp: return "duplicate IP";
    case HealthFlag::kSubnetMismatch: return "subnet mismatch";
    case HealthFlag::kUnanswered: return "answered no search";
    case HealthFlag::kAddressMismatch: return "address mismatch";
    case HealthFlag::kBadPort: return "bad port";
  }
  return "unknown";
}

std::string HealthText(HealthFlags flags) {
  std::string text;
  for (HealthFlag flag : kHealthFlags) {
    if (!flags.Has(flag)) continue;
    if (!text.empty()) text += ", ";
    text += ToString(flag);
  }
  return text;
}

bool InSubnet(const Ipv4Octets& address, const Ipv4Octets& network, const Ipv4Octets& mask) {
  // Both sides are masked, so `network` may be any address inside the subnet; IsSubnetMismatch
  // relies on this and passes host addresses.
  const std::uint32_t m = Ipv4ToNumber(mask);
  return (Ipv4ToNumber(address) & m) == (Ipv4ToNumber(network) & m);
}

bool IsSubnetMismatch(const Ipv4Octets& cameraAddress, const Ipv4Octets& cameraMask, const ReplyOrigin& origin) {
  if (origin.interfaceName.empty()) return false;
  if (!InSubnet(origin.localAddress, cameraAddress, cameraMask)) return true;
  // With an unknown interface mask, only the camera's own mask, tested above, decides.
  return origin.interfaceMask && !InSubnet(cameraAddress, origin.localAddress, *origin.interfaceMask);
}

bool IsAddressMismatch(const Ipv4Octets& recordAddress, const ReplyOrigin& origin) {
  return origin.source != Ipv4Octets{} && recordAddress != origin.source;
}

bool IsBadPort(std::uint32_t port) { return port == 0 || port > 65535; }

std::optional<Ipv4Octets> NextFreeAddress(const Ipv4Octets& local, const Ipv4Octets& mask,
                                          const std::vector<Ipv4Octets>& taken) {
  const std::uint32_t m = Ipv4ToNumber(mask);
  const std::uint32_t network = Ipv4ToNumber(local) & m;
  const std::uint32_t broadcast = network | ~m;
  if (broadcast - network < 2) return std::nullopt;  // a /31 or /32 has no host address to spare
  std::unordered_set<std::uint32_t> used;
  used.insert(Ipv4ToNumber(local));
  for (const Ipv4Octets& address : taken) used.insert(Ipv4ToNumber(address));
  // Stopping below broadcast also keeps the counter from wrapping when the mask is zero and
  // broadcast is the largest 32-bit value. A /29 tries network + 1 to network + 6, ending at the
  // first gap.
  for (std::uint32_t candidate = network + 1; candidate < broadcast; ++candidate) {
    if (!used.contains(candidate)) return ToAddress(candidate);
  }
  return std::nullopt;
}

}  // namespace norvane

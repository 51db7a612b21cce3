/*
 * Parses both texts to numbers where it can, and falls back to comparing plain text only when
 * neither parses.
 */
#include "inventory/AddressOrder.h"

#include <optional>

#include "base/Addresses.h"
#include "discovery/CameraText.h"

namespace norvane {

bool AddressTextBefore(std::string_view a, std::string_view b) {
  const std::optional<Ipv4Octets> first = ParseIpv4(a), second = ParseIpv4(b);
  if (first && second) return Ipv4ToNumber(*first) < Ipv4ToNumber(*second);
  // Exactly one side parsed here, so a comes first only if it is that one.
  if (first || second) return first.has_value();
  return a < b;
}

bool InventoryBefore(std::string_view macA, std::string_view sourceA, std::string_view macB, std::string_view sourceB) {
  if (macA != macB) return macA < macB;
  return AddressTextBefore(sourceA, sourceB);
}

}  // namespace norvane

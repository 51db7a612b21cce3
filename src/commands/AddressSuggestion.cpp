/*
 * Turns a subnet mismatch seen on one row into an address to offer and the sentence that presents
 * it. The search takes in the whole table, so the camera's own present addresses count as taken
 * too.
 */
#include "commands/AddressSuggestion.h"

#include <vector>

#include "discovery/CameraText.h"
#include "discovery/FleetHealth.h"
#include "discovery/ShownPhrases.h"

namespace norvane {

std::optional<AddressSuggestion> SuggestFreeAddress(const CameraTable& table, int row) {
  const CameraRow& camera = table.Row(row);
  const ReplyOrigin& origin = camera.origin;
  if (!camera.health.Has(HealthFlag::kSubnetMismatch) || !origin.interfaceMask) return std::nullopt;
  // Every address a listed camera is configured with or answers from is taken.
  std::vector<Ipv4Octets> taken;
  for (int i = 0; i < table.RowCount(); ++i) {
    taken.push_back(table.Row(i).packet.Get(fields::ipAddr));
    // A camera may answer from another address than its configured one, so both are taken; an
    // unset source adds nothing.
    if (table.Row(i).origin.source != Ipv4Octets{}) taken.push_back(table.Row(i).origin.source);
  }
  const std::optional<Ipv4Octets> free = NextFreeAddress(origin.localAddress, *origin.interfaceMask, taken);
  if (!free) return std::nullopt;
  return AddressSuggestion{origin.interfaceName, *free, *origin.interfaceMask};
}

std::string SuggestionText(const AddressSuggestion& suggestion) {
  return Phrases().freeInSubnet(suggestion.interfaceName, FormatIpAddr(suggestion.address));
}

}  // namespace norvane

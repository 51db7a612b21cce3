#include "commands/IpChangeChecks.h"

#include <map>

#include "discovery/CameraText.h"
#include "discovery/FleetHealth.h"

namespace norvane {

namespace {

std::string MacOf(const CameraRow& row) { return FormatMacUpper(row.packet.Get(fields::macAddr)); }

}  // namespace

std::vector<PlannedAddress> PlanIpChange(const CameraTable& table, const IpChange& change) {
  std::vector<PlannedAddress> plan;
  const Ipv4Octets base = change.packet.Get(fields::newIpAddr);
  int k = 0;
  for (int cursor = table.FirstSelectedCursor(); cursor != 0;) {
    const int row = table.NextSelected(cursor);
    const CameraPacket& record = table.Row(row).packet;
    PlannedAddress planned{row, base, record.Get(fields::netMask), record.Get(fields::gateway)};
    if (change.count == 1) {
      // One camera takes the dialog's whole record.
      planned.mask = change.packet.Get(fields::netMask);
      planned.gateway = change.packet.Get(fields::gateway);
      plan.push_back(planned);
      break;
    }
    if (change.continuous) planned.address[3] = static_cast<std::uint8_t>((base[3] + k++) % 256);
    if (!change.keepOwnGateways) planned.gateway = change.packet.Get(fields::gateway);
    plan.push_back(planned);
  }
  return plan;
}

std::vector<std::string> CheckIpChange(const CameraTable& table, const IpChange& change) {
  const std::vector<PlannedAddress> plan = PlanIpChange(table, change);
  std::vector<std::string> findings;

  // The addresses of the cameras that keep theirs.
  std::multimap<Ipv4Octets, const CameraRow*> kept;
  for (int row = 0; row < table.RowCount(); ++row) {
    if (!table.Row(row).selected) kept.emplace(table.Row(row).packet.Get(fields::ipAddr), &table.Row(row));
  }
  std::map<Ipv4Octets, const CameraRow*> planned;
  for (const PlannedAddress& p : plan) {
    const CameraRow& camera = table.Row(p.row);
    const std::string address = FormatIpAddr(p.address);
    if (auto [first, added] = planned.emplace(p.address, &camera); !added) {
      findings.push_back(MacOf(*first->second) + " and " + MacOf(camera) + " would both get " + address);
    }
    for (auto [at, end] = kept.equal_range(p.address); at != end; ++at) {
      findings.push_back(address + " (for " + MacOf(camera) + ") is already the address of " + MacOf(*at->second));
    }
    if (change.count > 1 && change.continuous && (p.address[3] == 255 || p.address[3] == 0)) {
      findings.push_back(MacOf(camera) + " would get " + address + ": the range runs past .255 and " +
                         (p.address[3] == 255 ? "this is the subnet's broadcast address"
                                              : "wraps to .0 without carrying into the third octet"));
    }
    if (p.gateway != Ipv4Octets{} && !InSubnet(p.gateway, p.address, p.mask)) {
      findings.push_back("the gateway " + FormatIpAddr(p.gateway) + " is outside the subnet of " + address + "/" +
                         FormatIpAddr(p.mask) + " (" + MacOf(camera) + ")");
    }
    if (IsSubnetMismatch(p.address, p.mask, camera.origin)) {
      findings.push_back(MacOf(camera) + " would leave the subnet of " + SeenViaText(camera.origin) +
                         ", where it was seen: with " + address + " this computer can no longer reach it");
    }
  }
  return findings;
}

}  // namespace norvane

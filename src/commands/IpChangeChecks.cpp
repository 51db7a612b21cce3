#include "commands/IpChangeChecks.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>

#include "base/Addresses.h"
#include "discovery/CameraText.h"
#include "discovery/FleetHealth.h"

namespace norvane {

namespace {

constexpr Ipv4Octets kBroadcast{255, 255, 255, 255};

std::string MacOf(const CameraRow& row) { return FormatMacUpper(row.packet.Get(fields::macAddr)); }

Ipv4Octets ToAddress(std::uint32_t number) {
  return {static_cast<std::uint8_t>(number >> 24), static_cast<std::uint8_t>(number >> 16),
          static_cast<std::uint8_t>(number >> 8), static_cast<std::uint8_t>(number)};
}

// A mask's one bits must all come before its zero bits: the host part is then
// one run of ones from the lowest bit, and adding one to it carries through all of it.
bool IsContiguous(const Ipv4Octets& mask) {
  const std::uint32_t host = ~Ipv4ToNumber(mask);
  return (host & (host + 1)) == 0;
}

// "network" or "broadcast" when `address` is that address of its subnet under
// a sound `mask`; nothing for a host address, and for a /31 or a /32, whose
// subnets have neither (their addresses are all hosts).
std::optional<std::string_view> ReservedRole(const Ipv4Octets& address, const Ipv4Octets& mask) {
  const std::uint32_t m = Ipv4ToNumber(mask);
  if (m == 0 || !IsContiguous(mask) || (~m) < 3) return std::nullopt;
  const std::uint32_t a = Ipv4ToNumber(address);
  if ((a & ~m) == 0) return "network";
  if ((a & ~m) == ~m) return "broadcast";
  return std::nullopt;
}

std::string SubnetText(const Ipv4Octets& address, const Ipv4Octets& mask) {
  return FormatIpAddr(ToAddress(Ipv4ToNumber(address) & Ipv4ToNumber(mask))) + "/" + FormatIpAddr(mask);
}

// What one camera alone is given beyond an address and a gateway: its mask and DNS servers.
void CheckOneCameraSettings(const PlannedAddress& p, const CameraPacket& settings, const std::string& mac,
                            std::vector<std::string>& findings) {
  if (p.mask == Ipv4Octets{}) {
    findings.push_back("the mask 0.0.0.0 (for " + mac +
                       ") leaves no subnet: the camera would take every address for one on its own network");
  } else if (!IsContiguous(p.mask)) {
    findings.push_back("the mask " + FormatIpAddr(p.mask) + " (for " + mac +
                       ") is not contiguous: all its one bits must come before its zero bits");
  }
  const struct {
    const char* name;
    Ipv4Field field;
  } servers[] = {{"first", fields::dns1}, {"second", fields::dns2}};
  for (const auto& server : servers) {
    if (settings.Get(server.field) == kBroadcast) {
      findings.push_back(std::string("the ") + server.name + " DNS server 255.255.255.255 (for " + mac +
                         ") is the broadcast address, not a server");
    }
  }
}

// The checks of one camera's new settings on their own: an address of this
// computer or no host's, a mask or DNS server no camera can use (`whole`: the
// camera is given a whole record, mask and DNS servers included), a gateway it
// cannot use, and leaving the subnet it was seen on. `reserved`: whether to
// tell a network or broadcast address (a range running over told it already).
void CheckSettings(const CameraRow& camera, const PlannedAddress& p, const CameraPacket* whole, bool reserved,
                   const std::vector<Ipv4Octets>& ownAddresses, std::vector<std::string>& findings) {
  const std::string mac = MacOf(camera);
  const std::string address = FormatIpAddr(p.address);
  if (std::find(ownAddresses.begin(), ownAddresses.end(), p.address) != ownAddresses.end()) {
    findings.push_back(address + " (for " + mac + ") is an address of this computer");
  }
  if (const auto role = ReservedRole(p.address, p.mask); role && reserved) {
    findings.push_back(address + " (for " + mac + ") is the " + std::string(*role) + " address of its subnet " +
                       SubnetText(p.address, p.mask) + ", which no camera can use");
  }
  if (whole != nullptr) CheckOneCameraSettings(p, *whole, mac, findings);
  if (p.gateway == p.address) {
    findings.push_back("the gateway " + address + " (for " + mac +
                       ") is the camera's own new address: it could reach nothing outside its subnet");
  }
  // A router is a host of the subnet: at the network or broadcast address no
  // packet for outside would ever reach it.
  if (const auto role = ReservedRole(p.gateway, p.mask);
      role && p.gateway != Ipv4Octets{} && InSubnet(p.gateway, p.address, p.mask)) {
    findings.push_back("the gateway " + FormatIpAddr(p.gateway) + " (for " + mac + ") is the " + std::string(*role) +
                       " address of the subnet " + SubnetText(p.address, p.mask) + ", not a router");
  }
  if (p.gateway != Ipv4Octets{} && !InSubnet(p.gateway, p.address, p.mask)) {
    findings.push_back("the gateway " + FormatIpAddr(p.gateway) + " is outside the subnet of " + address + "/" +
                       FormatIpAddr(p.mask) + " (" + mac + ")");
  }
  if (IsSubnetMismatch(p.address, p.mask, camera.origin)) {
    findings.push_back(mac + " would leave the subnet of " + SeenViaText(camera.origin) + ", where it was seen: with " +
                       address + " this computer can no longer reach it");
  }
}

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
    if (change.continuous) planned.address = ConsecutiveAddress(base, k++);
    if (!change.keepOwnGateways) planned.gateway = change.packet.Get(fields::gateway);
    plan.push_back(planned);
  }
  return plan;
}

std::vector<std::string> CheckCameraSettings(const CameraRow& camera, const CameraPacket& settings,
                                             const std::vector<Ipv4Octets>& ownAddresses) {
  const PlannedAddress p{0, settings.Get(fields::newIpAddr), settings.Get(fields::netMask),
                         settings.Get(fields::gateway)};
  std::vector<std::string> findings;
  CheckSettings(camera, p, &settings, true, ownAddresses, findings);
  return findings;
}

std::vector<std::string> CheckIpChange(const CameraTable& table, const IpChange& change,
                                       const std::vector<Ipv4Octets>& ownAddresses) {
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
    const std::string mac = MacOf(camera);
    const std::string address = FormatIpAddr(p.address);
    if (auto [first, added] = planned.emplace(p.address, &camera); !added) {
      findings.push_back(MacOf(*first->second) + " and " + mac + " would both get " + address);
    }
    for (auto [at, end] = kept.equal_range(p.address); at != end; ++at) {
      findings.push_back(address + " (for " + mac + ") is already the address of " + MacOf(*at->second));
    }
    // A range only counts up the fourth octet: at .0 it has wrapped; .255 is a
    // host in a block wider than a /24 and the broadcast address in a /24 or narrower.
    const auto role = ReservedRole(p.address, p.mask);
    const bool rangeRunsOver = change.count > 1 && change.continuous &&
                               (p.address[3] == 0 || (p.address[3] == 255 && role == "broadcast"));
    if (rangeRunsOver) {
      findings.push_back(mac + " would get " + address + ": the range runs past .255 and " +
                         (p.address[3] == 255 ? "this is the subnet's broadcast address"
                                              : "wraps to .0 without carrying into the third octet"));
    }
    CheckSettings(camera, p, change.count == 1 ? &change.packet : nullptr, !rangeRunsOver, ownAddresses, findings);
  }
  return findings;
}

}  // namespace norvane

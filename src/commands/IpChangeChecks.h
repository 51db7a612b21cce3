// What an IP change would do that the operator should know before it is sent:
// an address that another listed camera already has (or that two of the
// selected cameras would share), a consecutive range whose last octet runs
// onto .255 or .0 (it wraps without a carry, as it always has), a gateway
// outside the new address's subnet, and a camera that would leave the subnet
// of the interface it was seen on (this host could no longer reach it).
// Settings no camera can work with are told too: an address of this computer,
// the network or broadcast address of the camera's subnet, a mask of 0.0.0.0
// or one whose bits are not contiguous, a gateway that is the camera's own new
// address or its subnet's network or broadcast address, and a DNS server at
// the broadcast address (0.0.0.0 means none).
#pragma once

#include <string>
#include <vector>

#include "commands/CommandBursts.h"
#include "discovery/CameraTable.h"

namespace norvane {

// The settings an IP change gives one selected row, as the burst sends them.
struct PlannedAddress {
  int row = 0;
  Ipv4Octets address{};
  Ipv4Octets mask{};
  Ipv4Octets gateway{};
};

// The selected rows with the settings `change` gives each, in row order.
std::vector<PlannedAddress> PlanIpChange(const CameraTable& table, const IpChange& change);

// One line per finding, naming the camera by its MAC address; empty when
// nothing calls for the operator's attention. `ownAddresses` are this
// computer's IPv4 addresses, none of which a camera may be given.
// The checks above that concern one camera given a whole record of its own
// (`settings`: newIpAddr, netMask, gateway, dns1, dns2), for a plan that gives
// each camera its own settings; whether its address is taken is the plan's to check.
std::vector<std::string> CheckCameraSettings(const CameraRow& camera, const CameraPacket& settings,
                                             const std::vector<Ipv4Octets>& ownAddresses);

std::vector<std::string> CheckIpChange(const CameraTable& table, const IpChange& change,
                                       const std::vector<Ipv4Octets>& ownAddresses);

}  // namespace norvane

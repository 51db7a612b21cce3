// What an IP change would do that the operator should know before it is sent:
// an address that another listed camera already has (or that two of the
// selected cameras would share), a consecutive range whose last octet runs
// onto .255 or .0 (it wraps without a carry, as it always has), a gateway
// outside the new address's subnet, and a camera that would leave the subnet
// of the interface it was seen on (this host could no longer reach it).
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
// nothing calls for the operator's attention.
std::vector<std::string> CheckIpChange(const CameraTable& table, const IpChange& change);

}  // namespace norvane

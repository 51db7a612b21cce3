// Cameras that share a MAC address (clones) cannot be told apart by a command:
// every command addressed by MAC reaches each camera that answers with it.
// These find the clones among the cameras a command is for, and say so in
// words the operator can act on.
#pragma once

#include <string>
#include <vector>

#include "discovery/CameraTable.h"

namespace norvane {

struct CloneGroup {
  MacBytes mac{};
  // Where each camera with that MAC address answered from (its configured
  // address when that is not known), in row order.
  std::vector<Ipv4Octets> addresses;
};

// The MAC addresses of `macs` that more than one listed camera answers with.
std::vector<CloneGroup> FindClones(const CameraTable& table, const std::vector<MacBytes>& macs);
// The same for the selected rows' MAC addresses.
std::vector<CloneGroup> FindSelectedClones(const CameraTable& table);

// "00:1A:2B:00:00:01 is answered by 10.0.0.1 and 10.0.0.2", one line per group.
std::vector<std::string> DescribeClones(const std::vector<CloneGroup>& clones);

}  // namespace norvane

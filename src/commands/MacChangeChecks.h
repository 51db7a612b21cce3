// What a MAC change would do that the operator should know before it is sent:
// a new MAC address that no single device may have (the broadcast address,
// a multicast address, all zeros), or one that another listed camera already
// answers with, which would make the two clones that no command by MAC
// address can tell apart.
#pragma once

#include <string>
#include <vector>

#include "discovery/CameraTable.h"

namespace norvane {

// One line per finding, naming the camera (`camera`, its MAC address now) and
// the new address; empty when nothing calls for the operator's attention.
std::vector<std::string> CheckMacChange(const CameraTable& table, const MacBytes& camera, const MacBytes& newMac);

}  // namespace norvane

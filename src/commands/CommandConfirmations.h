// The warnings the window asks the operator to agree to before a command goes
// out: the selected cameras have clones that the command reaches too, or an IP
// or a MAC change would do something the operator should know of first. The
// texts are made here so that every front end words them alike.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "commands/CloneCheck.h"

namespace norvane {

// The commands addressed by MAC address, which reach every clone.
enum class ClonedCommand { kIpChange, kDhcp, kAutoIp, kReboot, kFactory, kMacChange };

inline constexpr std::string_view kCloneConfirmTitle = "Cameras share a MAC address";
inline constexpr std::string_view kIpChangeConfirmTitle = "Check the IP change";
inline constexpr std::string_view kMacChangeConfirmTitle = "Check the MAC change";

// Names every address that answers with a selected camera's MAC address (one
// line per clone group) and asks whether to send `command` to all of them.
std::string CloneConfirmText(ClonedCommand command, const std::vector<CloneGroup>& clones);

// The findings of CheckIpChange, one per line, and the question whether to
// send the change anyway.
std::string IpChangeConfirmText(const std::vector<std::string>& findings);
// The same for the findings of CheckMacChange.
std::string MacChangeConfirmText(const std::vector<std::string>& findings);

}  // namespace norvane

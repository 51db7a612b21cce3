// The warnings the window asks the operator to agree to before a command goes
// out: the selected cameras have clones that the command reaches too, or an IP
// or a MAC change would do something the operator should know of first; and
// what an addressing plan is about to change. The texts are made here so that
// every front end words them alike.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "commands/AddressingPlan.h"
#include "commands/CloneCheck.h"

namespace norvane {

// The commands addressed by MAC address, which reach every clone.
enum class ClonedCommand { kIpChange, kDhcp, kAutoIp, kReboot, kFactory, kMacChange };

inline constexpr std::string_view kCloneConfirmTitle = "Cameras share a MAC address";
inline constexpr std::string_view kIpChangeConfirmTitle = "Check the IP change";
inline constexpr std::string_view kMacChangeConfirmTitle = "Check the MAC change";
inline constexpr std::string_view kPlanConfirmTitle = "Apply the addressing plan";

// Names every address that answers with a selected camera's MAC address (one
// line per clone group) and asks whether to send `command` to all of them.
std::string CloneConfirmText(ClonedCommand command, const std::vector<CloneGroup>& clones);

// The findings of CheckIpChange, one per line, and the question whether to
// send the change anyway.
std::string IpChangeConfirmText(const std::vector<std::string>& findings);
// The same for the findings of CheckMacChange.
std::string MacChangeConfirmText(const std::vector<std::string>& findings);

// Each setting `change` gives its camera, as "IP Address 10.0.0.1 -> 10.0.0.21"
// or "DHCP off -> on", in the order of the table's columns; none when the
// camera has every planned setting already.
std::vector<std::string> PlanChangeTexts(const PlannedChange& change);

// One camera of a plan as the confirmation shows it.
struct PlanCameraText {
  int line = 0;  // of the plan
  MacBytes mac{};
  std::vector<std::string> changes;  // PlanChangeTexts; none: nothing to change
  int firstLine = 0;                 // not 0: the MAC address is on that earlier line, and this line is not sent
};

// Asks whether to send the plan of the file `fileName`: each listed camera of
// it with its changes, then the findings (PlanFindings), if any, with the
// word that the plan can still be sent anyway. Long plans show their first
// cameras and findings and count the rest, so that the question stays on screen.
std::string PlanConfirmText(std::string_view fileName, const std::vector<PlanCameraText>& cameras,
                            const std::vector<std::string>& findings);

}  // namespace norvane

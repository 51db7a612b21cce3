/*
 * Builds the texts that ask the operator before a command goes out. Each takes findings or clone
 * groups worked out beforehand, puts them on indented lines and closes with a question; nothing is
 * checked or sent here. For a plan, PlanChangeTexts words the changes of one camera, in the form
 * in which PlanConfirmText prints them.
 */
#include "commands/CommandConfirmations.h"

#include <algorithm>
#include <utility>

#include "discovery/CameraText.h"

namespace norvane {

namespace {

std::string_view NameOf(ClonedCommand command) {
  switch (command) {
    case ClonedCommand::kIpChange: return "The IP change";
    case ClonedCommand::kDhcp: return "The DHCP switch";
    case ClonedCommand::kAutoIp: return "The Auto-IP switch";
    case ClonedCommand::kReboot: return "The reboot";
    case ClonedCommand::kFactory: return "The factory reset";
    case ClonedCommand::kMacChange: return "The MAC change";
  }
  // Reached only by a value outside the enumerators. The switch has no default, so a compiler can
  // warn when a new command lacks its name.
  return "The command";
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "  " + line + "\n";
  return text;
}

// How many cameras, and findings, a plan's confirmation names one by one.
constexpr std::size_t kPlanShown = 40;

// With 41 cameras and 40 shown this gives "... and 1 camera more"; callers ask only when something
// was left out, so `more` is at least 1.
std::string MoreText(std::size_t more, const char* one, const char* many) {
  return "  ... and " + std::to_string(more) + " " + (more == 1 ? one : many) + " more\n";
}

}  // namespace

std::string CloneConfirmText(ClonedCommand command, const std::vector<CloneGroup>& clones) {
  std::string text(NameOf(command));
  text += " is addressed by MAC address, so every camera that answers with the same MAC address takes it too:\n";
  text += Lines(DescribeClones(clones));
  if (command == ClonedCommand::kMacChange) {
    // The cameras would stay clones, now under the new address.
    text +=
        "\nThe change reaches every clone too: all of them would take the new MAC address. To change only this "
        "camera, disconnect the other cameras first; or change it now and then set them apart one at a time.\n";
  }
  text += "\nSend it to all of these cameras?";
  return text;
}

std::string IpChangeConfirmText(const std::vector<std::string>& findings) {
  return "Before this IP change is sent:\n" + Lines(findings) + "\nSend it anyway?";
}

std::string MacChangeConfirmText(const std::vector<std::string>& findings) {
  return "Before this MAC change is sent:\n" + Lines(findings) + "\nSend it anyway?";
}

std::vector<std::string> PlanChangeTexts(const PlannedChange& change) {
  std::vector<std::string> texts;
  for (const SettingChange& setting : ChangedSettings(change)) {
    texts.push_back(setting.name + " " + setting.now + " -> " + setting.next);
  }
  return texts;
}

std::string PlanConfirmText(std::string_view fileName, const std::vector<PlanCameraText>& cameras,
                            const std::vector<std::string>& findings) {
  // A line repeating a MAC address names no camera of its own.
  const auto named = std::count_if(cameras.begin(), cameras.end(),
                                   [](const PlanCameraText& camera) { return camera.firstLine == 0; });
  // Counted under the same condition as `named`, so it cannot exceed it. Three lines, of which one
  // repeats a MAC address and one changes nothing, read "changes 1 of 2 listed cameras".
  const auto changing = std::count_if(cameras.begin(), cameras.end(), [](const PlanCameraText& camera) {
    return camera.firstLine == 0 && !camera.changes.empty();
  });
  std::string text = "The addressing plan " + std::string(fileName) + " changes " + std::to_string(changing) + " of " +
                     std::to_string(named) + (named == 1 ? " listed camera" : " listed cameras") + " it names:\n";
  // Only the listing is cut at kPlanShown; the counts above cover the whole plan.
  for (std::size_t i = 0; i < cameras.size() && i < kPlanShown; ++i) {
    const PlanCameraText& camera = cameras[i];
    text += "  " + FormatMacUpper(camera.mac) + " (line " + std::to_string(camera.line) + ")";
    // Tested before the changes, so a repeated line is reported as not sent whatever changes it
    // carries.
    if (camera.firstLine != 0) {
      text += ": not sent, its MAC address is on line " + std::to_string(camera.firstLine) + "\n";
    } else if (camera.changes.empty()) {
      text += ": nothing to change\n";
    } else {
      text += "\n";
      for (const std::string& change : camera.changes) text += "      " + change + "\n";
    }
  }
  if (cameras.size() > kPlanShown) text += MoreText(cameras.size() - kPlanShown, "camera", "cameras");
  // Without findings the text ends in the plain question; with them, the closing question says
  // "anyway", so the operator sees that something was found.
  if (findings.empty()) return text + "\nSend the plan to these cameras?";
  text += "\nThe checks found this; the plan can still be sent anyway:\n";
  for (std::size_t i = 0; i < findings.size() && i < kPlanShown; ++i) text += "  " + findings[i] + "\n";
  // Findings have their own limit, apart from the cameras': a long plan does not crowd them out.
  if (findings.size() > kPlanShown) text += MoreText(findings.size() - kPlanShown, "finding", "findings");
  return text + "\nSend the plan anyway?";
}

}  // namespace norvane

#include "commands/CommandConfirmations.h"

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
  return "The command";
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "  " + line + "\n";
  return text;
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

}  // namespace norvane

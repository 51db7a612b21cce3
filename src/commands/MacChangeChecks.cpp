/*
 * Judges the new address first by its own bytes, which gives at most one finding, and then against
 * the table, which gives one more for each row that already has it. The findings are only texts:
 * nothing here refuses the change.
 */
#include "commands/MacChangeChecks.h"

#include "discovery/CameraText.h"

namespace norvane {

std::vector<std::string> CheckMacChange(const CameraTable& table, const MacBytes& camera, const MacBytes& newMac) {
  std::vector<std::string> findings;
  const std::string value = FormatMacUpper(newMac) + " (for " + FormatMacUpper(camera) + ")";
  // Broadcast is tested before multicast because 0xFF has the group bit set too. A first byte of
  // 0x01 is a group address, 0x02 is not.
  if (newMac == MacBytes{}) {
    findings.push_back(value + " is all zeros, which names no device");
  } else if (newMac == MacBytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}) {
    findings.push_back(value + " is the broadcast address, which every device on the network takes as its own");
  } else if ((newMac[0] & 0x01) != 0) {
    // The lowest bit of the first byte marks a group address.
    findings.push_back(value + " is a multicast (group) address, which no single device may use as its own");
  }
  // Skipped when the address stays the same, or the camera would be reported as its own clone.
  if (newMac != camera) {
    for (const int row : table.RowsWithMac(newMac)) {
      // Named where it answered from, as the clone warnings name cameras.
      const CameraRow& other = table.Row(row);
      const bool sourceKnown = other.origin.source != Ipv4Octets{};
      findings.push_back(value + " is already the MAC address of the camera at " +
                         FormatIpAddr(sourceKnown ? other.origin.source : other.packet.Get(fields::ipAddr)) +
                         ": the two would be clones, and every command by MAC address would reach both");
    }
  }
  return findings;
}

}  // namespace norvane

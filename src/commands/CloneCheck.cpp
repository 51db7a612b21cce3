#include "commands/CloneCheck.h"

#include <set>

#include "discovery/CameraText.h"

namespace norvane {

namespace {

CloneGroup GroupOf(const CameraTable& table, const std::vector<int>& rows) {
  CloneGroup group;
  // Needs at least one row; FindClones passes two or more.
  group.mac = table.Row(rows.front()).packet.Get(fields::macAddr);
  for (int row : rows) {
    const CameraRow& camera = table.Row(row);
    const bool sourceKnown = camera.origin.source != Ipv4Octets{};
    group.addresses.push_back(sourceKnown ? camera.origin.source : camera.packet.Get(fields::ipAddr));
  }
  return group;
}

}  // namespace

std::vector<CloneGroup> FindClones(const CameraTable& table, const std::vector<MacBytes>& macs) {
  std::vector<CloneGroup> clones;
  std::set<MacBytes> seen;  // a set: a command may be for thousands of cameras
  for (const MacBytes& mac : macs) {
    if (!seen.insert(mac).second || !table.MacShared(mac)) continue;
    clones.push_back(GroupOf(table, table.RowsWithMac(mac)));
  }
  return clones;
}

std::vector<CloneGroup> FindSelectedClones(const CameraTable& table) {
  std::vector<MacBytes> macs;
  // NextSelected moves `cursor` on; 0 ends the loop, at once when nothing is selected.
  for (int cursor = table.FirstSelectedCursor(); cursor != 0;) {
    macs.push_back(table.Row(table.NextSelected(cursor)).packet.Get(fields::macAddr));
  }
  return FindClones(table, macs);
}

std::vector<std::string> DescribeClones(const std::vector<CloneGroup>& clones) {
  std::vector<std::string> lines;
  for (const CloneGroup& group : clones) {
    std::string line = FormatMacUpper(group.mac) + " is answered by ";
    for (std::size_t i = 0; i < group.addresses.size(); ++i) {
      // Three addresses read "a, b and c".
      if (i > 0) line += i + 1 == group.addresses.size() ? " and " : ", ";
      line += FormatIpAddr(group.addresses[i]);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace norvane

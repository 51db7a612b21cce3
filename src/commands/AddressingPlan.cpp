#include "commands/AddressingPlan.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>

#include "base/CsvText.h"
#include "base/Utf8.h"
#include "commands/IpChangeChecks.h"
#include "discovery/CameraText.h"

namespace norvane {

namespace {

enum class Column { kMac, kIp, kMask, kGateway, kDns1, kDns2, kDhcp, kAutoIp };

constexpr std::array<std::pair<std::string_view, Column>, 8> kColumns = {{
    {"mac", Column::kMac},
    {"ip", Column::kIp},
    {"mask", Column::kMask},
    {"gateway", Column::kGateway},
    {"dns1", Column::kDns1},
    {"dns2", Column::kDns2},
    {"dhcp", Column::kDhcp},
    {"auto_ip", Column::kAutoIp},
}};

Error LineError(int line, const std::string& what) {
  return MakeError(ErrorCode::kMalformedFile, "line " + std::to_string(line) + ": " + what,
                   "line " + std::to_string(line) + ": " + what);
}

// The result is a view into the argument's storage, so it must not outlive that text. Only spaces
// and tabs go; other white space stays and counts as content.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The first line of `text` that is not UTF-8 text (a byte of no well-formed
// sequence, or a NUL), or 0.
int FirstLineNotText(std::string_view text) {
  int line = 1;
  // Stepping by whole sequences keeps `at` on the first byte of each character. A length of 0
  // returns before it is added, so the loop cannot stall.
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = WellFormedUtf8Length(text.substr(at));
    if (length == 0 || text[at] == '\0') return line;
    // The line feed is counted after the test, so a bad byte is reported on the line it stands on:
    // "a", a line feed and a stray 0xFF give 2.
    line += text[at] == '\n' ? 1 : 0;
    at += length;
  }
  return 0;
}

// A cell as quoted in an error: short, and only printable ASCII.
std::string Quoted(std::string_view cell) {
  std::string text;
  for (const char c : cell.substr(0, 40)) text += c >= ' ' && c <= '~' ? c : '?';
  return "\"" + text + (cell.size() > 40 ? "...\"" : "\"");
}

// "Yes" is lowered to "yes" and gives true. Nothing is returned for an unknown word, which callers
// must keep apart from false. Only A to Z are lowered, so the locale plays no part.
std::optional<bool> ParseOnOff(std::string_view text) {
  std::string lower;
  for (const char c : text) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  for (const char* on : {"on", "yes", "true", "1"}) {
    if (lower == on) return true;
  }
  for (const char* off : {"off", "no", "false", "0"}) {
    if (lower == off) return false;
  }
  return std::nullopt;
}

// Points into `line`, or is null for the columns that hold no address. ReadCell deals with those
// before it dereferences the result, so a new column of another kind needs its own branch there.
std::optional<Ipv4Octets>* AddressCell(PlanLine& line, Column column) {
  switch (column) {
    case Column::kIp: return &line.ip;
    case Column::kMask: return &line.mask;
    case Column::kGateway: return &line.gateway;
    case Column::kDns1: return &line.dns1;
    case Column::kDns2: return &line.dns2;
    default: return nullptr;
  }
}

// One cell into its place in `line`; an error text when it is not what its column holds.
std::optional<std::string> ReadCell(PlanLine& line, Column column, std::string_view title, std::string_view cell) {
  // This comes before the test for an empty cell: a missing MAC address must not pass as "keep the
  // camera's own", since the line would then name no camera.
  if (column == Column::kMac) {
    const auto mac = ParseMac(cell);
    if (!mac) return "not a MAC address in column mac: " + Quoted(cell);
    line.mac = *mac;
    return std::nullopt;
  }
  if (cell.empty()) return std::nullopt;  // the camera keeps its own
  if (column == Column::kDhcp || column == Column::kAutoIp) {
    const auto on = ParseOnOff(cell);
    if (!on) return "not on or off in column " + std::string(title) + ": " + Quoted(cell);
    (column == Column::kDhcp ? line.dhcp : line.autoIp) = *on;
    return std::nullopt;
  }
  const auto address = ParseIpv4(cell);
  if (!address) return "not an IPv4 address in column " + std::string(title) + ": " + Quoted(cell);
  *AddressCell(line, column) = *address;
  return std::nullopt;
}

std::string LineText(int line) { return "line " + std::to_string(line) + ": "; }

}  // namespace

Result<std::vector<PlanLine>> ParseAddressingPlan(std::string_view text) {
  // The check runs over the whole text before any line is read, so a bad byte near the end is
  // reported ahead of a wrong cell near the top. A byte-order mark is itself well-formed and
  // passes; it is removed next, or the first title would match no column.
  if (const int line = FirstLineNotText(text); line > 0) return LineError(line, "not UTF-8 text");
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // the byte-order mark spreadsheets write
  std::vector<Column> columns;
  std::vector<std::string> titles;
  std::vector<PlanLine> plan;
  int number = 0;
  for (std::size_t at = 0; at < text.size();) {
    // Without a further line feed, find gives npos and min brings it down to the text's size, so
    // the last line needs no line end. `at` then lies past the end and stops the loop.
    const std::size_t end = std::min(text.find('\n', at), text.size());
    std::string_view raw = text.substr(at, end - at);
    at = end + 1;
    // Skipped lines are counted as well, so the number in a message is the one a text editor
    // shows.
    ++number;
    if (raw.ends_with('\r')) raw.remove_suffix(1);
    if (Trimmed(raw).empty() || Trimmed(raw).starts_with('#')) continue;
    // Each line is parsed on its own, so a quoted cell cannot run over a line feed.
    const Result<std::vector<std::vector<std::string>>> records = ParseCsv(raw);
    if (!records || records->size() != 1) return LineError(number, "not a line of comma-separated values");
    const std::vector<std::string>& cells = records->front();
    // No columns yet means this is the title line. Once accepted it leaves at least mac in
    // `columns`, so this branch is not taken again.
    if (columns.empty()) {
      for (const std::string& cell : cells) {
        const std::string_view title = Trimmed(cell);
        const auto known = std::find_if(kColumns.begin(), kColumns.end(),
                                        [&](const auto& column) { return column.first == title; });
        if (known == kColumns.end()) {
          return LineError(number, "unknown column " + Quoted(title) +
                                       " (the columns are mac, ip, mask, gateway, dns1, dns2, dhcp, auto_ip)");
        }
        if (std::find(columns.begin(), columns.end(), known->second) != columns.end()) {
          return LineError(number, "column " + std::string(title) + " is named twice");
        }
        columns.push_back(known->second);
        // Stored as a string because `title` views a cell of `records`, which ends with this pass
        // of the loop, while later lines still need the titles for their messages.
        titles.emplace_back(title);
      }
      if (std::find(columns.begin(), columns.end(), Column::kMac) == columns.end()) {
        return LineError(number, "the title line has no column mac");
      }
      continue;
    }
    // Equal widths also keep columns[i] and titles[i] in range below.
    if (cells.size() != columns.size()) {
      return LineError(
          number, std::to_string(cells.size()) + " cells where the title line has " + std::to_string(columns.size()));
    }
    PlanLine line;
    line.line = number;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (const auto wrong = ReadCell(line, columns[i], titles[i], Trimmed(cells[i]))) {
        return LineError(number, *wrong);
      }
    }
    plan.push_back(line);
  }
  if (columns.empty()) return LineError(std::max(number, 1), "no title line (mac,ip,mask,gateway,...)");
  if (plan.empty()) return LineError(number, "no camera in the plan");
  return plan;
}

PlannedChange PlanChange(const CameraPacket& now, const PlanLine& line) {
  // Both records start as the listed one, so whatever the plan does not mention compares equal
  // later.
  PlannedChange change{now, now};
  CameraPacket& next = change.next;
  const Ipv4Octets address = line.ip.value_or(now.Get(fields::ipAddr));
  next.Set(fields::ipAddr, address);
  // Set even when the plan gives no address: PlanCommands copies newIpAddr into the IP command, so
  // a change of mask alone must carry the present address there and not what the record happened
  // to hold.
  next.Set(fields::newIpAddr, address);
  const std::pair<const std::optional<Ipv4Octets>&, Ipv4Field> settings[] = {{line.mask, fields::netMask},
                                                                             {line.gateway, fields::gateway},
                                                                             {line.dns1, fields::dns1},
                                                                             {line.dns2, fields::dns2}};
  for (const auto& [value, field] : settings) {
    if (value) next.Set(field, *value);
    change.setsAddress = change.setsAddress || next.Get(field) != now.Get(field);
  }
  change.setsAddress = change.setsAddress || address != now.Get(fields::ipAddr);
  if (line.dhcp) next.SetFlag(FLAG_DHCP, *line.dhcp);
  if (line.autoIp) next.SetFlag(FLAG_AUTO_IP, *line.autoIp);
  change.setsDhcp = next.HasFlag(FLAG_DHCP) != now.HasFlag(FLAG_DHCP);
  change.setsAutoIp = next.HasFlag(FLAG_AUTO_IP) != now.HasFlag(FLAG_AUTO_IP);
  return change;
}

// Compares the two records directly and does not consult the sets flags. newIpAddr has no entry,
// because PlanChange gives it the same address as ipAddr and the change would show twice.
std::vector<SettingChange> ChangedSettings(const PlannedChange& change) {
  const std::pair<const char*, Ipv4Field> addresses[] = {{"IP Address", fields::ipAddr},
                                                         {"Net Mask", fields::netMask},
                                                         {"Gateway", fields::gateway},
                                                         {"DNS1", fields::dns1},
                                                         {"DNS2", fields::dns2}};
  std::vector<SettingChange> changes;
  for (const auto& [name, field] : addresses) {
    const Ipv4Octets now = change.now.Get(field), next = change.next.Get(field);
    if (now != next) changes.push_back({name, FormatIpAddr(now), FormatIpAddr(next)});
  }
  const std::pair<const char*, std::uint32_t> flags[] = {{"DHCP", FLAG_DHCP}, {"Auto-IP", FLAG_AUTO_IP}};
  for (const auto& [name, flag] : flags) {
    const bool now = change.now.HasFlag(flag), next = change.next.HasFlag(flag);
    if (now != next) changes.push_back({name, now ? "on" : "off", next ? "on" : "off"});
  }
  return changes;
}

std::vector<CameraPacket> PlanCommands(const PlannedChange& change) {
  std::vector<CameraPacket> commands;
  if (change.setsAddress) {
    // Starts from the listed record, not the planned one, so ipAddr still holds the present
    // address and only the five fields below bring in planned values.
    CameraPacket command = change.now;
    for (const Ipv4Field field : {fields::newIpAddr, fields::netMask, fields::gateway, fields::dns1, fields::dns2}) {
      command.Set(field, change.next.Get(field));
    }
    MakeCommand(command, OPC_SET_IP);
    commands.push_back(command);
  }
  const std::pair<bool, std::pair<std::uint32_t, std::uint8_t>> modes[] = {
      {change.setsDhcp, {FLAG_DHCP, OPC_SET_DHCP}}, {change.setsAutoIp, {FLAG_AUTO_IP, OPC_SET_AUTO_IP}}};
  for (const auto& [sets, mode] : modes) {
    if (!sets) continue;
    // Each switch starts afresh from the listed record and takes over only its own flag, so the
    // DHCP command does not bring the planned Auto-IP setting along.
    CameraPacket command = change.now;
    MakeCommand(command, mode.second);
    // Set after MakeCommand, so the planned value has the last word on this flag.
    command.SetFlag(mode.first, change.next.HasFlag(mode.first));
    commands.push_back(command);
  }
  return commands;
}

std::vector<std::string> CheckAddressingPlan(const CameraTable& table, const std::vector<PlanLine>& plan,
                                             const std::vector<Ipv4Octets>& ownAddresses) {
  std::vector<std::string> findings;
  std::set<MacBytes> inPlan;
  std::map<MacBytes, int> firstLineOfMac;
  std::map<Ipv4Octets, const PlanLine*> firstLineOfAddress;
  for (const PlanLine& line : plan) inPlan.insert(line.mac);
  for (const PlanLine& line : plan) {
    const std::string mac = FormatMacUpper(line.mac);
    if (auto [first, added] = firstLineOfMac.emplace(line.mac, line.line); !added) {
      findings.push_back(LineText(line.line) + mac + " is named again (first on line " + std::to_string(first->second) +
                         ")");
      // A repeated line gets this one finding and no other. The map keeps its first entry, so a
      // third mention also points to the first line.
      continue;
    }
    const int index = table.IndexOfMac(line.mac);
    if (index < 0) {
      findings.push_back(LineText(line.line) + mac + " did not answer" +
                         (line.ip ? ", so it cannot be given " + FormatIpAddr(*line.ip) : std::string()));
      // A silent camera with a planned address goes on, so that its claim is still compared with
      // other lines and cameras. This exit also ensures that `line.ip` holds a value where it is
      // dereferenced below.
      if (!line.ip) continue;
    }
    const PlannedChange change = index < 0 ? PlannedChange{} : PlanChange(table.Row(index).packet, line);
    const Ipv4Octets address = index < 0 ? *line.ip : change.next.Get(fields::ipAddr);
    const std::string addressText = FormatIpAddr(address);
    // The stored pointers stay valid because `plan` is not altered here. A camera that keeps its
    // address enters it too, so a line that gives that address to another camera is found.
    if (auto [first, added] = firstLineOfAddress.emplace(address, &line); !added) {
      findings.push_back(LineText(line.line) + mac + " would get " + addressText + ", as would " +
                         FormatMacUpper(first->second->mac) + " (line " + std::to_string(first->second->line) + ")");
    }
    for (int row = 0; row < table.RowCount(); ++row) {
      const CameraRow& other = table.Row(row);
      if (!other.answered || other.packet.Get(fields::ipAddr) != address) continue;
      // Cameras in the plan are left to the comparison by line above, which uses the address they
      // will have; their present one may be about to change.
      if (inPlan.contains(other.packet.Get(fields::macAddr))) continue;
      findings.push_back(LineText(line.line) + addressText + " (for " + mac + ") is already the address of " +
                         FormatMacUpper(other.packet.Get(fields::macAddr)) + ", which the plan does not change");
    }
    if (index < 0) continue;
    // Looks at the planned flag, so a line that gives an address and also turns DHCP off raises
    // nothing.
    if (change.setsAddress && change.next.HasFlag(FLAG_DHCP)) {
      findings.push_back(LineText(line.line) + mac + " is given fixed settings but keeps DHCP on" +
                         " (its DHCP server decides its address): set dhcp to off on this line");
    }
    // A line that only switches DHCP or Auto-IP is not held to account for settings the camera
    // already has.
    if (!change.setsAddress) continue;
    for (const std::string& finding : CheckCameraSettings(table.Row(index), change.next, ownAddresses)) {
      findings.push_back(LineText(line.line) + finding);
    }
  }
  return findings;
}

}  // namespace norvane

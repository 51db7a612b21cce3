/*
 * Keeps the tool's memory of cameras and prints it: scans and command outcomes are written to the
 * inventory, and the listings, histories and comparisons are made from it and from the audit log.
 * Whatever needs the inventory asks InventoryUse for it, which opens the file at the first request
 * and hands out the same object afterwards; the audit commands read their log by its path. A
 * failed write is told and does not reach the caller, while a failed read ends the command with
 * its exit status. Each listing gathers its data first and then splits by format: JSON is built
 * from the records, CSV and the table from shared rows of text.
 */
#include "InventoryCommands.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <set>

#include "CommandSteps.h"
#include "Commands.h"
#include "TerminalText.h"
#include "base/CsvText.h"
#include "base/DisplayText.h"
#include "base/JsonDepth.h"
#include "base/JsonText.h"
#include "base/MachineJson.h"
#include "discovery/CameraText.h"
#include "inventory/AuditLog.h"

namespace norvane::cli {

namespace {

using Row = std::vector<std::string>;

// An aligned table on standard output, by the width a terminal shows; every
// cell escaped for display on a terminal or not, as scan's table shows a
// camera's texts (they are anyone's, and a table is read by a person).
void PrintTable(const Row& titles, const std::vector<Row>& rows) {
  // The titles go in as the first row, so that they count towards the column widths and are
  // printed by the same loop as the rest.
  std::vector<Row> shown{titles};
  for (const Row& row : rows) {
    Row cells;
    for (const std::string& cell : row) cells.push_back(EscapeForDisplay(cell));
    shown.push_back(std::move(cells));
  }
  // There is one width for each title, so a row may be shorter than the titles but must not be
  // longer: the loops index this list by the row's own cells. The widths are taken from the
  // escaped texts, as those are what is printed.
  std::vector<std::size_t> widths(titles.size());
  for (const Row& row : shown) {
    for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], DisplayWidth(row[i]));
  }
  for (const Row& row : shown) {
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) {
      line += (i ? "  " : "") + row[i];
      // Padding counts columns on the screen, not bytes: in a column 9 wide, "moved" gets 4
      // spaces, then the 2 that part the columns. The subtraction cannot go below zero, the width
      // being the largest of these same cells. The last cell is left unpadded, so that no line
      // ends in padding.
      if (i + 1 < row.size()) line += std::string(widths[i] - DisplayWidth(row[i]), ' ');
    }
    std::cout << line << "\n";
  }
}

// Every cell is a text, and any may hold a camera's: each goes the way scan's
// CSV writes its texts (guarded, and escaped for a terminal).
void PrintCsv(const Row& titles, const std::vector<Row>& rows) {
  // Standard output is judged once for the whole listing, so the titles and all the rows are
  // written for the same reader.
  const CsvReader reader = StdoutIsTerminal() ? CsvReader::kTerminal : CsvReader::kFileOrPipe;
  auto line = [reader](const Row& cells) {
    std::string text;
    for (std::size_t i = 0; i < cells.size(); ++i) text += (i ? "," : "") + CsvTextField(cells[i], reader);
    return text;
  };
  std::cout << line(titles) << "\n";
  for (const Row& row : rows) std::cout << line(row) << "\n";
}

// The settings that are on or off, by the names the commands, the dry runs
// and the plans give them ("DHCP off -> on"); the inventory keeps them as
// JSON's true and false, which the JSON output still gives.
struct SwitchName {
  std::string_view field, name;
};
constexpr SwitchName kSwitchNames[] = {{"dhcp", "DHCP"}, {"auto_ip", "Auto-IP"}};

// One change as the tables and CSV tell it: "firmware: 2.0.1 -> 2.1.0",
// "Auto-IP off -> on".
std::string ChangeText(const std::string& field, const std::string& before, const std::string& after) {
  // A field found in the table of switches gets its display name and no colon; other fields fall
  // through to the plain form at the end. "dhcp" from "false" to "true" gives "DHCP off -> on".
  for (const SwitchName& setting : kSwitchNames) {
    if (setting.field != field) continue;
    auto word = [](const std::string& value) {
      // A value that is neither true nor false is kept as it is. That includes the empty text
      // BeforeAfterText passes for a setting that one side of a record does not have.
      return value == "true" ? std::string("on") : value == "false" ? std::string("off") : value;
    };
    return std::string(setting.name) + " " + word(before) + " -> " + word(after);
  }
  return field + ": " + before + " -> " + after;
}

// A field the camera does not have reads as empty text, so callers cannot tell it from one that is
// present and empty. The lookup adds nothing to the map, as indexing it would.
std::string Value(const InventoryCamera& camera, const std::string& field) {
  const auto found = camera.values.find(field);
  return found == camera.values.end() ? "" : found->second;
}

// The ordered JSON type prints keys in the order they are assigned, so the order of the lines here
// is the order in the output.
nlohmann::ordered_json CameraJson(const InventoryCamera& camera) {
  nlohmann::ordered_json json;
  json["mac"] = camera.mac;
  json["source"] = camera.source;
  json["interface"] = camera.interface;
  // A camera of a saved list carries no times.
  json["first_seen"] = camera.firstSeen == 0 ? nlohmann::ordered_json()
                                             : nlohmann::ordered_json(InventoryTimeText(camera.firstSeen));
  json["last_seen"] = camera.lastSeen == 0 ? nlohmann::ordered_json()
                                           : nlohmann::ordered_json(InventoryTimeText(camera.lastSeen));
  // This starts as null and becomes an object with its first key, so a camera without values
  // prints null here, not {}.
  nlohmann::ordered_json values;
  for (const auto& [field, value] : camera.values) values[field] = value;
  json["values"] = std::move(values);
  return json;
}

// A braced list of pairs that each start with a text becomes a JSON object, its keys in the order
// written here.
nlohmann::ordered_json ChangeJson(const CameraChange& change) {
  return {{"at", InventoryTimeText(change.at)},
          {"mac", change.mac},
          {"source", change.source},
          {"field", change.field},
          {"before", change.before},
          {"after", change.after}};
}

// A saved scan list (scan --format json) as the inventory's cameras. It names
// no source address: the address in each camera's record stands for it.
Result<std::vector<InventoryCamera>> ReadBaseline(const std::string& text) {
  // The depth is checked on the raw text, before a tree is built from it: dump(), used below for
  // values that are not texts, calls itself for each level of nesting.
  if (!JsonNestsWithin(text)) {
    return MakeError(ErrorCode::kMalformedFile,
                     "not a list of cameras as scan --format json writes it: " + JsonTooDeepText());
  }
  // With false as the last argument, text that is not JSON gives a discarded value instead of an
  // exception; the next line turns that into an error.
  nlohmann::json list = nlohmann::json::parse(text, nullptr, false);
  if (list.is_discarded() || !list.is_array()) {
    return MakeError(ErrorCode::kMalformedFile, "not a list of cameras as scan --format json writes it");
  }
  std::vector<InventoryCamera> cameras;
  for (const auto& item : list) {
    // The order of the tests matters: only an object can be asked for a key, and reading a value
    // that is not a text as one would throw. One bad entry refuses the whole list, so no
    // comparison runs on part of it.
    if (!item.is_object() || !item.contains("mac") || !item["mac"].is_string()) {
      return MakeError(ErrorCode::kMalformedFile, "a camera without its mac");
    }
    // The reference holds until the next camera is added, which is after this turn of the loop has
    // finished with it.
    InventoryCamera& camera = cameras.emplace_back();
    const auto mac = ParseMac(item["mac"].get<std::string>());
    if (!mac) return MakeError(ErrorCode::kMalformedFile, "not a MAC address: " + item["mac"].get<std::string>());
    // The address is written anew in the one form that RecordResults stores and RunHistory looks
    // up, so the spelling in the saved file makes no difference.
    camera.mac = FormatMacUpper(*mac);
    // Lists saved before the version was carried have none.
    if (const auto version = item.find(kJsonSchemaKey); version != item.end() && *version != kJsonSchemaVersion) {
      // The version found is quoted with dump() because it may be of any JSON type, not just a
      // number.
      return MakeError(
          ErrorCode::kMalformedFile,
          "a list of version " + version->dump() + "; this tool reads version " + std::to_string(kJsonSchemaVersion));
    }
    for (const auto& [key, value] : item.items()) {
      // Keys skipped here never enter the camera's values, so RunDiff hands them to no comparison.
      // The MAC address and the version have been dealt with above.
      if (key == "mac" || key == "fw_ver" || key == "run_time_s" || key == "seen_via" || key == kJsonSchemaKey) {
        continue;
      }
      // Values are kept as text: a string as it is, an array joined with commas, anything else as
      // JSON writes it. So ["a", "b"] becomes "a, b", an empty array becomes empty text, and true
      // becomes "true", which ChangeText shows as "on".
      std::string text;
      if (value.is_string()) {
        text = value.get<std::string>();
      } else if (value.is_array()) {
        for (const auto& name : value)
          text += (text.empty() ? "" : ", ") + (name.is_string() ? name.get<std::string>() : name.dump());
      } else {
        text = value.dump();
      }
      camera.values[key] = text;
    }
    // This has to follow the loop, which is what fills in "ip". A record without that key leaves
    // the source empty.
    camera.source = Value(camera, "ip");
  }
  return cameras;
}

}  // namespace

// The pointer leads into this object's own optional: the caller does not own it and must not keep
// it longer than the InventoryUse. An empty path gives null without a message, as having no
// inventory is then the user's choice.
Inventory* InventoryUse::Get() {
  if (m_path.empty()) return nullptr;
  if (!m_tried) {
    // Set before the attempt, so that a file that failed to open is not tried again: later calls
    // go straight to the null at the end.
    m_tried = true;
    Result<Inventory> opened = m_readOnly ? Inventory::OpenForReading(m_path) : Inventory::Open(m_path);
    if (opened) {
      m_inventory.emplace(std::move(*opened));
    } else {
      Tell(opened.GetError());
    }
  }
  return m_inventory ? &*m_inventory : nullptr;
}

// One flag serves failures to open and failures of later operations alike, so whichever comes
// first is the only one printed in the life of this object.
void InventoryUse::Tell(const Error& error) {
  if (m_told) return;
  m_told = true;
  std::cerr << "norvane-cli: " << ForStderr(error.Message()) << "; going on without it\n";
}

void RecordScan(InventoryUse& use, const CameraTable& table, const std::vector<int>& rows, std::int64_t durationMs) {
  // Without an inventory the rows are not converted at all. This looks only at the path; the file
  // itself is opened in RecordSeen.
  if (use.Path().empty()) return;
  std::vector<SeenCamera> cameras;
  cameras.reserve(rows.size());
  for (int row : rows) cameras.push_back(SeenOf(table.Row(row)));
  RecordSeen(use, cameras, durationMs);
}

void RecordSeen(InventoryUse& use, const std::vector<SeenCamera>& cameras, std::int64_t durationMs) {
  Inventory* inventory = use.Get();
  if (inventory == nullptr) return;
  // The scan is stamped with the time of this call, not with its start; the duration is stored
  // beside it. An empty list is passed on too, so a scan that found nothing is still handed to the
  // inventory. A failure is only told, which leaves the command's own exit status alone.
  if (const Result<std::int64_t> written = inventory->RecordScan(cameras, InventoryNow(), durationMs); !written) {
    use.Tell(written.GetError());
  }
}

void RecordResults(InventoryUse& use, const std::string& command, const std::string& detail,
                   const std::vector<CameraResult>& results) {
  Inventory* inventory = use.Get();
  if (inventory == nullptr) return;
  // The time is taken once, so all results of one command carry the same time in a camera's
  // history.
  const InventoryTime now = InventoryNow();
  for (const CameraResult& result : results) {
    const std::string what = result.line ? detail + " line " + std::to_string(*result.line) + ": " + result.address +
                                               " -> " + result.newAddress
                                         : detail;
    if (const Status written = inventory->RecordCommand(
            {now, FormatMacUpper(result.mac), command, what, result.outcome, result.reason});
        !written) {
      use.Tell(written.GetError());
      // The first failed write ends the loop; the results after it are not tried.
      return;
    }
  }
}

int RunInventory(InventoryUse& use, ListingFormat format, std::optional<InventoryTime> pruneBefore) {
  Inventory* inventory = use.Get();
  if (inventory == nullptr) return kExitFailed;
  // Forgetting comes before the listing is read, so the cameras printed are those that remain. The
  // count goes to standard error, to keep JSON and CSV on standard output fit for a program to
  // read.
  if (pruneBefore) {
    const Result<int> pruned = inventory->PruneBefore(*pruneBefore);
    if (!pruned) return Refused(pruned.GetError());
    std::cerr << "norvane-cli: forgot " << *pruned << " camera(s) not seen since " << InventoryTimeText(*pruneBefore)
              << "\n";
  }
  const Result<std::vector<InventoryCamera>> cameras = inventory->Cameras();
  if (!cameras) return Refused(cameras.GetError());
  if (format == ListingFormat::Json) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const InventoryCamera& camera : *cameras) {
      // The version is put in first and the camera's keys are merged after it, so it leads each
      // entry.
      nlohmann::ordered_json entry{{kJsonSchemaKey, kJsonSchemaVersion}};
      entry.update(CameraJson(camera));
      list.push_back(std::move(entry));
    }
    std::cout << DumpJson(list, 2) << "\n";
    return kExitDone;
  }
  const Row titles = {"MAC Address", "Answered from", "Interface", "First seen", "Last seen", "IP Address", "Firmware"};
  std::vector<Row> rows;
  for (const InventoryCamera& camera : *cameras) {
    // The seven cells must keep the order of both title lists, the table's above and the CSV's
    // below; nothing ties them together but their position.
    rows.push_back({camera.mac, camera.source, camera.interface, InventoryTimeText(camera.firstSeen),
                    InventoryTimeText(camera.lastSeen), Value(camera, "ip"), Value(camera, "firmware")});
  }
  if (format == ListingFormat::Csv) {
    PrintCsv({"mac", "source", "interface", "first_seen", "last_seen", "ip", "firmware"}, rows);
  } else {
    PrintTable(titles, rows);
    std::cout << cameras->size() << " camera(s) in " << ForStdout(use.Path()) << "\n";
  }
  return kExitDone;
}

namespace {

// "ip: 192.168.0.10 -> 10.0.0.5, ..." for the settings a record changed; one
// that kept its value is in the record's JSON, not in this text.
std::string BeforeAfterText(const AuditRecord& record) {
  std::string text;
  // The set joins the names of both sides, each once and in alphabetical order, so a setting that
  // only one side has is still looked at.
  std::set<std::string> names;
  for (const auto& [name, value] : record.before) names.insert(name);
  for (const auto& [name, value] : record.after) names.insert(name);
  for (const std::string& name : names) {
    const auto before = record.before.find(name);
    const auto after = record.after.find(name);
    const std::string was = before == record.before.end() ? "" : before->second;
    const std::string now = after == record.after.end() ? "" : after->second;
    if (was == now) continue;
    text += (text.empty() ? "" : ", ") + ChangeText(name, was, now);
  }
  return text;
}

// The records of `mac` (all when none), at or after `since`; ts sorts as
// text, all being UTC in one form.
Result<std::vector<AuditRecord>> AuditRecords(const std::string& path, std::optional<InventoryTime> since,
                                              const std::optional<std::string>& mac) {
  Result<std::vector<AuditRecord>> records = ReadAuditLog(path);
  if (!records) return records;
  std::vector<AuditRecord> chosen;
  const std::string from = since ? InventoryTimeText(*since) : std::string();
  for (AuditRecord& record : *records) {
    // A record belongs to the address asked for if it is the record's own, or if it is the one the
    // change gave the camera, so a changed MAC address is found under the new one as well. This
    // first test also guards the next line, where at() would throw without the key.
    if (mac && record.mac != *mac && record.after.count("mac") == 0) continue;
    if (mac && record.mac != *mac && record.after.at("mac") != *mac) continue;
    // The first 19 characters are the date and the time to the second; with "Z" added they have
    // the form of `from`. Uncut, a fraction of a second would put a record of that very second
    // before it, as "." sorts before "Z", and it would be left out.
    if (since && record.ts.substr(0, 19) + "Z" < from) continue;
    chosen.push_back(std::move(record));
  }
  return chosen;
}

// Gives for example "ops@desk (cli: nightly)", or "ops@desk (cli)" when the record names no task.
std::string ActorText(const AuditRecord& record) {
  std::string text = record.actor.user + "@" + record.actor.host + " (" + record.actor.via;
  if (!record.actor.task.empty()) text += ": " + record.actor.task;
  return text + ")";
}

}  // namespace

int RunAudit(const std::string& auditPath, ListingFormat format, std::optional<InventoryTime> since,
             const std::optional<MacBytes>& mac) {
  // No log yet: nothing has been changed through this program (verify says so, failing).
  const Result<std::vector<AuditRecord>> records =
      std::filesystem::exists(auditPath)
          ? AuditRecords(auditPath, since, mac ? std::optional(FormatMacUpper(*mac)) : std::nullopt)
          : Result<std::vector<AuditRecord>>(std::vector<AuditRecord>{});
  if (!records) return Refused(records.GetError());
  if (format == ListingFormat::Json) {
    // These are separate lines and not one array, so a log with no matching record prints nothing
    // at all in this format.
    for (const AuditRecord& record : *records) std::cout << AuditLine(record) << "\n";
    return kExitDone;
  }
  std::vector<Row> rows;
  for (const AuditRecord& record : *records) {
    rows.push_back({record.ts, ActorText(record), record.action, record.mac, record.address, BeforeAfterText(record),
                    record.outcome + (record.reason.empty() ? "" : " (" + record.reason + ")")});
  }
  if (format == ListingFormat::Csv) {
    PrintCsv({"ts", "actor", "action", "mac", "address", "change", "outcome"}, rows);
    return kExitDone;
  }
  PrintTable({"When", "Who", "Action", "MAC Address", "Address", "Change", "Outcome"}, rows);
  std::cout << records->size() << " record(s) in " << ForStdout(auditPath) << "\n";
  return kExitDone;
}

int RunAuditVerify(const std::string& auditPath) {
  const Result<std::size_t> verified = VerifyAuditLog(auditPath);
  if (!verified) return Refused(verified.GetError());
  std::cout << "All " << *verified << " line(s) of " << ForStdout(auditPath) << " chain\n";
  return kExitDone;
}

int RunHistory(InventoryUse& use, ListingFormat format, const MacBytes& mac, const std::string& auditPath) {
  Inventory* inventory = use.Get();
  if (inventory == nullptr) return kExitFailed;
  const std::string name = FormatMacUpper(mac);
  // The changes, the commands and the audit records are all read before the first line is printed,
  // so a source that fails does not leave half a history on standard output.
  const Result<std::vector<CameraChange>> changes = inventory->Changes(name);
  if (!changes) return Refused(changes.GetError());
  const Result<std::vector<CommandEntry>> commands = inventory->Commands(name);
  if (!commands) return Refused(commands.GetError());
  // No audit log yet is no audit entry; one that cannot be read is said.
  std::vector<AuditRecord> audit;
  if (!auditPath.empty() && std::filesystem::exists(auditPath)) {
    Result<std::vector<AuditRecord>> records = AuditRecords(auditPath, std::nullopt, name);
    if (!records) return Refused(records.GetError());
    audit = std::move(*records);
  }
  if (format == ListingFormat::Json) {
    nlohmann::ordered_json history;
    history[kJsonSchemaKey] = kJsonSchemaVersion;
    history["mac"] = name;
    history["changes"] = nlohmann::ordered_json::array();
    for (const CameraChange& change : *changes) history["changes"].push_back(ChangeJson(change));
    history["commands"] = nlohmann::ordered_json::array();
    for (const CommandEntry& command : *commands) {
      history["commands"].push_back(
          {{"at", InventoryTimeText(command.at)},
           {"command", command.command},
           {"detail", command.detail},
           {"outcome", command.outcome},
           {"reason", command.reason.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(command.reason)}});
    }
    history["audit"] = nlohmann::ordered_json::array();
    for (const AuditRecord& record : audit) {
      // The record's line is parsed again so that it stands in the history as an object and not as
      // a quoted text; the ordered type keeps its keys in the line's order.
      history["audit"].push_back(nlohmann::ordered_json::parse(AuditLine(record)));
    }
    std::cout << DumpJson(history, 2) << "\n";
    return kExitDone;
  }
  // Changes and commands, oldest first, merged by their time.
  std::vector<std::pair<InventoryTime, Row>> lines;
  for (const CameraChange& change : *changes) {
    // A change of the address it answers from is the camera moving (our own IP change, told by its marks).
    if (change.field == "source") {
      lines.push_back(
          {change.at, {InventoryTimeText(change.at), "moved", change.after, "moved from " + change.before}});
      continue;
    }
    lines.push_back({change.at,
                     {InventoryTimeText(change.at), "changed", change.source,
                      ChangeText(change.field, change.before, change.after)}});
  }
  for (const CommandEntry& command : *commands) {
    // An empty detail leaves no gap: command "reboot" with outcome "ok" reads "reboot: ok".
    std::string text = command.command + (command.detail.empty() ? "" : " " + command.detail) + ": " + command.outcome;
    if (!command.reason.empty()) text += " (" + command.reason + ")";
    lines.push_back({command.at, {InventoryTimeText(command.at), "command", "", text}});
  }
  for (const AuditRecord& record : audit) {
    // The log keeps its time as text, cut here to whole seconds as AuditRecords does. A time that
    // cannot be read becomes 0, so the record is still shown, ahead of those with a real time.
    const std::optional<InventoryTime> at = ParseInventoryTime(record.ts.substr(0, 19) + "Z", 0);
    std::string text = record.action + " by " + ActorText(record) + ": " + record.outcome;
    if (const std::string change = BeforeAfterText(record); !change.empty()) text += "; " + change;
    if (!record.reason.empty()) text += " (" + record.reason + ")";
    lines.push_back({at.value_or(0), {InventoryTimeText(at.value_or(0)), "audit", record.address, text}});
  }
  // The sort must be stable: entries of the same time keep the order they were added in, which is
  // changes, then commands, then audit records. Only the time is compared.
  std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Row> rows;
  rows.reserve(lines.size());
  for (auto& [at, row] : lines) rows.push_back(std::move(row));
  if (format == ListingFormat::Csv) {
    PrintCsv({"at", "kind", "source", "what"}, rows);
    return kExitDone;
  }
  // The sentence is for the table alone; CSV has already returned above with its titles and no
  // rows.
  if (rows.empty()) {
    std::cout << "Nothing is known of " << name << " but what a scan shows now\n";
    return kExitDone;
  }
  PrintTable({"When", "What", "Answered from", "Change"}, rows);
  return kExitDone;
}

int RunDiff(InventoryUse& use, ListingFormat format, std::optional<InventoryTime> since,
            const std::optional<std::string>& baselineText, const std::string& baselineName) {
  Inventory* inventory = use.Get();
  if (inventory == nullptr) return kExitFailed;
  ScanDiff diff;
  std::string against;
  if (baselineText) {
    const Result<std::vector<InventoryCamera>> baseline = ReadBaseline(*baselineText);
    // The file's name is put before the reason and the error code is kept, as ReadBaseline sees
    // only the text and cannot name the file.
    if (!baseline) return Refused(MakeError(baseline.GetError().code, baselineName + ": " + baseline.GetError().text));
    Result<std::vector<InventoryCamera>> latest = inventory->LatestScan();
    if (!latest) return Refused(latest.GetError());
    // The saved list names the address in each record: the latest scan's the same.
    for (InventoryCamera& camera : *latest) camera.source = Value(camera, "ip");
    // The older list goes first, as before and after are told from that order.
    diff = CompareCameraLists(*baseline, *latest);
    against = baselineName;
  } else {
    Result<ScanDiff> found = inventory->DiffLatest(since);
    if (!found) return Refused(found.GetError());
    diff = std::move(*found);
    against = "the scan of " + InventoryTimeText(diff.from);
  }
  // This counts differences and not cameras: one camera with three changed fields adds three. It
  // is worked out ahead of the split by format because the exit status depends on it in each of
  // them.
  const std::size_t differences = diff.added.size() + diff.gone.size() + diff.moved.size() + diff.changed.size();
  if (format == ListingFormat::Json) {
    nlohmann::ordered_json json;
    json[kJsonSchemaKey] = kJsonSchemaVersion;
    // A saved list has no scan time to give, so these two keys are there only when two scans of
    // the inventory are compared.
    if (!baselineText) {
      json["from"] = InventoryTimeText(diff.from);
      json["to"] = InventoryTimeText(diff.to);
    }
    json["new"] = nlohmann::ordered_json::array();
    for (const InventoryCamera& camera : diff.added) json["new"].push_back(CameraJson(camera));
    json["gone"] = nlohmann::ordered_json::array();
    for (const InventoryCamera& camera : diff.gone) json["gone"].push_back(CameraJson(camera));
    json["moved"] = nlohmann::ordered_json::array();
    for (const ScanDiff::Move& move : diff.moved) {
      json["moved"].push_back({{"mac", move.mac}, {"before", move.before}, {"after", move.after}});
    }
    json["changed"] = nlohmann::ordered_json::array();
    for (const CameraChange& change : diff.changed) json["changed"].push_back(ChangeJson(change));
    std::cout << DumpJson(json, 2) << "\n";
  } else {
    // A move holds a list of addresses on each side, which the table and CSV show in one cell and
    // the JSON above keeps as arrays.
    auto joined = [](const std::vector<std::string>& list) {
      std::string text;
      for (const std::string& item : list) text += (text.empty() ? "" : ", ") + item;
      return text;
    };
    std::vector<Row> rows;
    for (const InventoryCamera& camera : diff.added) rows.push_back({"new", camera.mac, camera.source, ""});
    for (const InventoryCamera& camera : diff.gone) {
      // A camera of a saved list carries no time.
      rows.push_back({"gone", camera.mac, camera.source,
                      camera.lastSeen == 0 ? "" : "last seen " + InventoryTimeText(camera.lastSeen)});
    }
    for (const ScanDiff::Move& move : diff.moved) {
      rows.push_back({"moved", move.mac, joined(move.after), "was at " + joined(move.before)});
    }
    for (const CameraChange& change : diff.changed) {
      rows.push_back({"changed", change.mac, change.source, ChangeText(change.field, change.before, change.after)});
    }
    if (format == ListingFormat::Csv) {
      PrintCsv({"kind", "mac", "address", "what"}, rows);
    } else {
      // With no differences the table is left out, titles included, and only the line with the
      // count is printed.
      if (!rows.empty()) PrintTable({"What", "MAC Address", "Address", "Detail"}, rows);
      std::cout << differences << " difference(s) since " << ForStdout(against) << "\n";
    }
  }
  return differences == 0 ? kExitDone : kExitFailed;
}

}  // namespace norvane::cli

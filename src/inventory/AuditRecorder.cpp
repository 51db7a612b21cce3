/*
 * Listens to a camera session and writes audit records for judged commands and settled updates.
 * For a command, OnJudged takes the values before from the rows kept with the command and the
 * values after from the live table. An update has its own path: OnUpdateProgress saves a camera's
 * values at its first progress message, and OnUpdated compares them with the table and drops them.
 * Both paths narrow the values through FillBeforeAfter and end in Append.
 */
#include "inventory/AuditRecorder.h"

#include "discovery/CameraText.h"
#include "inventory/Inventory.h"

namespace norvane {

namespace {

// What the record tells of each setting: those asked for, and every other
// the camera reported changed.
void FillBeforeAfter(AuditRecord& record, const std::map<std::string, std::string>& before,
                     const std::map<std::string, std::string>& after) {
  // A setting known on one side only is written on that side only, so a missing value is not
  // mistaken for an empty one.
  auto keep = [&](const std::string& name) {
    if (const auto found = before.find(name); found != before.end()) record.before[name] = found->second;
    if (const auto found = after.find(name); found != after.end()) record.after[name] = found->second;
  };
  for (const auto& [name, value] : record.settings) keep(name);
  for (const auto& [name, value] : before) {
    // Only a setting reported both times can count as changed; one that merely appears or
    // disappears is kept only if it was asked for.
    const auto later = after.find(name);
    if (later != after.end() && later->second != value) keep(name);
  }
}

// Where the camera answered from; its own address when that is not known.
std::string AddressOf(const SeenCamera& seen) {
  const auto own = seen.values.find("ip");
  return seen.source != "0.0.0.0" || own == seen.values.end() ? seen.source : own->second;
}

std::string ReasonOf(Verdict verdict, const std::vector<Ipv4Octets>& answeredFrom) {
  switch (verdict) {
    case Verdict::kVerified: return {};
    case Verdict::kNotVerified: return "no answer showed the result in time";
    case Verdict::kDisputed:
      return "answered from " + AddressList(answeredFrom) +
             ": another host speaks for it, so nothing it showed is believed";
  }
  return {};
}

}  // namespace

AuditRecorder::AuditRecorder(CameraSession& session, AuditLog log) : m_session(session), m_log(std::move(log)) {
  m_connections += session.events.commandJudged.Connect(
      [this](const SentCommand& sent, std::size_t index, const CameraOutcome& outcome) {
        OnJudged(sent, index, outcome);
      });
  m_connections += session.events.updateProgress.Connect(
      [this](const CameraPacket& camera, const UpdateProgressMsg&) { OnUpdateProgress(camera); });
  m_connections += session.events.cameraUpdated.Connect(
      [this](const MacBytes& mac, const std::string& text) { OnUpdated(mac, text); });
}

const CameraRow* AuditRecorder::RowOf(const MacBytes& mac, const std::vector<Ipv4Octets>& from) const {
  const CameraTable& table = m_session.Table();
  const CameraRow* any = nullptr;
  for (int index : table.RowsWithMac(mac)) {
    const CameraRow& row = table.Row(index);
    // Several rows may share a MAC, so the one now seen at the last address answered from is
    // preferred. Without such a match the first row is used, and null means that the table has
    // none.
    if (!from.empty() && CurrentOrigin(row).source == from.back()) return &row;
    if (any == nullptr) any = &row;
  }
  return any;
}

void AuditRecorder::OnJudged(const SentCommand& sent, std::size_t index, const CameraOutcome& outcome) {
  // An update's cameras are told as its batch settles them, from any front end.
  if (sent.action == "update" || sent.action.empty()) return;
  AuditRecord record;
  record.action = sent.action;
  record.mac = FormatMacUpper(outcome.mac);
  std::map<std::string, std::string> before, after;
  // The command's lists are matched by index. One that is too short, or holds no row here, leaves
  // the address and the values before empty.
  if (index < sent.rowsBefore.size() && sent.rowsBefore[index]) {
    const SeenCamera seen = SeenOf(*sent.rowsBefore[index]);
    record.address = AddressOf(seen);
    record.interface = seen.interface;
    before = seen.values;
  }
  if (index < sent.requests.size()) record.settings = sent.requests[index];
  if (!sent.planFile.empty()) record.plan = AuditFile{sent.planFile, -1, sent.planSha256};
  // A command can leave the camera answering under another MAC, and its row must then be looked up
  // by that one.
  const MacBytes answersAs = index < sent.answersAs.size() ? sent.answersAs[index] : outcome.mac;
  if (const CameraRow* row = RowOf(answersAs, outcome.answeredFrom)) {
    after = SeenOf(*row).values;
    if (answersAs != outcome.mac) after["mac"] = FormatMacUpper(answersAs);
  }
  // Together with the new MAC set above, this makes the change visible to FillBeforeAfter even
  // when mac is not among the settings asked for.
  if (answersAs != outcome.mac) before["mac"] = record.mac;
  FillBeforeAfter(record, before, after);
  record.outcome = std::string(ToString(outcome.verdict));
  record.reason = ReasonOf(outcome.verdict, outcome.answeredFrom);
  for (const Ipv4Octets& address : outcome.answeredFrom) record.answeredFrom.push_back(FormatIpAddr(address));
  Append(std::move(record));
}

void AuditRecorder::OnUpdateProgress(const CameraPacket& camera) {
  const MacBytes mac = camera.Get(fields::macAddr);
  // Progress is reported repeatedly during an update, and only the first message still finds the
  // values from before it.
  if (m_beforeUpdate.count(mac) != 0) return;
  const CameraRow* row = RowOf(mac, {camera.Get(fields::ipAddr)});
  // A camera without a row gets an empty map, so that a later message does not pass off values
  // from the middle of the update as the earlier ones.
  m_beforeUpdate[mac] = row ? SeenOf(*row).values : std::map<std::string, std::string>{};
}

void AuditRecorder::OnUpdated(const MacBytes& mac, const std::string& text) {
  AuditRecord record;
  record.action = "update";
  record.mac = FormatMacUpper(mac);
  if (const std::shared_ptr<const FirmwareImage>& image = m_session.Rollouts().Image()) {
    record.image = AuditFile{image->fileName, static_cast<std::int64_t>(image->bytes.size()), image->sha256Hex};
    record.settings["image"] = image->fileName;
  }
  std::map<std::string, std::string> before;
  if (const auto found = m_beforeUpdate.find(mac); found != m_beforeUpdate.end()) {
    before = std::move(found->second);
    // Without this, the next update of the same camera would be compared with values from before
    // this one.
    m_beforeUpdate.erase(found);
  }
  std::map<std::string, std::string> after;
  if (const CameraRow* row = RowOf(mac, {})) {
    const SeenCamera seen = SeenOf(*row);
    record.address = AddressOf(seen);
    record.interface = seen.interface;
    after = seen.values;
  }
  // Added for the moment so that FillBeforeAfter keeps the firmware even if it did not change, as
  // after a failed update. It is taken out again below because it is not part of the request.
  record.settings["firmware"] = "";  // the firmware is the setting an update changes
  FillBeforeAfter(record, before, after);
  record.settings.erase("firmware");
  // Any other text counts as a failure and is recorded as its reason.
  const bool finished = text == "Finish";
  record.outcome = finished ? "updated" : "failed";
  if (!finished) record.reason = text;
  Append(std::move(record));
}

void AuditRecorder::Append(AuditRecord record) {
  // The event handlers have no caller to return an error to, so a failed write is passed on
  // through this signal.
  if (Status written = m_log.Append(std::move(record)); !written) failed.Emit(written.GetError());
}

}  // namespace norvane

// "Apply plan..." of the camera table's context menu: an addressing plan
// chosen by the operator, read and checked against the cameras the table lists
// now, its changes and findings shown in one question, then sent in one burst
// and its cameras marked as the scan after it lists them.
#include <map>

#include "app/NorvaneDlg.h"
#include "base/DisplayText.h"
#include "commands/AddressingPlan.h"
#include "inventory/AuditRecord.h"
#include "net/BoundedFile.h"
#include "update/UploadRequest.h"

namespace norvane {

namespace {

constexpr const char* kPlanFilter = "Addressing plans(*.csv)|*.csv|All files(*)|*";
constexpr const char* kNothingSent = " Nothing was sent.";
// Far more than a plan of every camera a table can list.
constexpr std::size_t kLargestPlan = 64u << 20;

Error Unreadable(const std::string& path, const std::string& why, int systemError = 0) {
  const std::string shown = EscapeForDisplay(path);
  return SystemError(ErrorCode::kFileRead, "The addressing plan cannot be read", systemError,
                     why.empty() ? shown : shown + ": " + why);
}

// The file's text, whole. Only a regular file: a pipe or a device named by
// mistake is refused instead of holding up the window.
Result<std::string> ReadPlanFile(const std::string& path) {
  BoundedRead read = ReadBoundedFile(path, kLargestPlan, ReadableKinds::kRegularFileOnly);
  switch (read.problem) {
    case BoundedRead::Problem::kNone: return std::move(read.text);
    case BoundedRead::Problem::kFolder:
    case BoundedRead::Problem::kNotARegularFile: return Unreadable(path, "it is not a regular file");
    case BoundedRead::Problem::kTooLarge: return Unreadable(path, "it is larger than any addressing plan (64 MiB)");
    case BoundedRead::Problem::kCannotOpen:
    case BoundedRead::Problem::kReadFailed: break;
  }
  return Unreadable(path, "", read.systemError);
}

}  // namespace

bool CNorvaneDlg::CommandRunning() const {
  if (IsScanning() || IsUpdating()) return true;
  for (int timer : {TIMER_IP_CHANGE, TIMER_AUTO_IP, TIMER_DHCP, TIMER_MAC_CHANGE, TIMER_PLAN}) {
    if (IsBurstRunning(timer)) return true;
  }
  return false;
}

bool CNorvaneDlg::ApplyPlan() {
  if (CommandRunning()) return false;
  const std::optional<std::string> path = m_desktop.ChooseOpenFile(kPlanFilter);
  if (!path) return false;
  // A file name can hold anything but '/' and NUL: shown escaped, like every outside text.
  const std::string name = EscapeForDisplay(FileNameOf(*path));
  const Result<std::string> text = ReadPlanFile(*path);
  if (!text) {
    m_messages.ShowMessage(text.GetError().Message() + "." + kNothingSent);
    return false;
  }
  const Result<std::vector<PlanLine>> plan = ParseAddressingPlan(*text);
  if (!plan) {
    m_messages.ShowMessage("The addressing plan " + name + " cannot be used: " + plan.GetError().text + "." +
                           kNothingSent);
    return false;
  }

  // The listed cameras, each by the first line naming it; a later line naming
  // it again is shown as not sent.
  CameraOperations& operations = m_session.Operations();
  std::vector<PlanLine> sending;
  std::vector<PlanCameraText> shown;
  std::map<MacBytes, int> firstLines;
  bool changes = false;
  for (const PlanLine& line : *plan) {
    const CameraRow* row = operations.Row(line.mac);
    if (row == nullptr) continue;  // a finding tells that it did not answer
    const auto [first, isFirst] = firstLines.emplace(line.mac, line.line);
    PlanCameraText camera{line.line, line.mac, {}, isFirst ? 0 : first->second};
    if (isFirst) {
      camera.changes = PlanChangeTexts(PlanChange(row->packet, line));
      changes = changes || !camera.changes.empty();
      sending.push_back(line);
    }
    shown.push_back(std::move(camera));
  }
  if (sending.empty()) {
    m_messages.ShowMessage("No camera of the addressing plan " + name + " is listed: search for its cameras first." +
                           kNothingSent);
    return false;
  }
  if (!changes) {
    m_messages.ShowMessage("The listed cameras of the addressing plan " + name +
                           " have their planned settings already." + kNothingSent);
    return false;
  }
  const std::vector<std::string> findings = operations.PlanFindings(*plan);
  if (m_dialogs.RunConfirm(kPlanConfirmTitle, PlanConfirmText(name, shown, findings)) != DialogAnswer::kOk) {
    return false;
  }
  // Timers ran while the question was open: a scan may have started meanwhile.
  if (CommandRunning()) {
    m_messages.ShowMessage(std::string("Another command started while the plan was shown.") + kNothingSent);
    return false;
  }
  EnableCommandButtons(false);
  Result<SentCommand> sent = operations.ApplyPlan(sending, {*path, Sha256Hex(*text)});
  if (!sent) {
    ShowError(sent.GetError());
    EnableCommandButtons(true);
    return false;
  }
  // Marked as an IP change is: by the scan that follows the burst.
  m_session.Marks().Begin(MarkedCommand::kPlan, std::move(*sent));
  return true;
}

}  // namespace norvane

// "Apply plan..." of the camera table's context menu: an addressing plan
// chosen by the operator, read and checked against the cameras the table lists
// now, its changes and findings shown in one question, then sent in one burst
// and its cameras marked as the scan after it lists them.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>

#include "app/NorvaneDlg.h"
#include "base/DisplayText.h"
#include "commands/AddressingPlan.h"
#include "net/UniqueFd.h"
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

// The file's text, whole. Opened without waiting, so that a pipe or a device
// named by mistake is refused instead of holding up the window.
Result<std::string> ReadPlanFile(const std::string& path) {
  const UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!file) return Unreadable(path, "", errno);
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0) return Unreadable(path, "", errno);
  if (!S_ISREG(info.st_mode)) return Unreadable(path, "it is not a regular file");
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(file.Get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Unreadable(path, "", errno);
    if (n == 0) return text;
    text.append(buffer, static_cast<std::size_t>(n));
    if (text.size() > kLargestPlan) return Unreadable(path, "it is larger than any addressing plan (64 MiB)");
  }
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
  Result<SentCommand> sent = operations.ApplyPlan(sending);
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

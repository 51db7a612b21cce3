#include "app/NorvaneDlg.h"

#include <algorithm>
#include <utility>

#include "NorvaneVersion.h"

namespace norvane {

namespace {

// START SCAN pressed while a command is still being sent.
constexpr const char* kScanAfterCommandText = "Scan starts once the command is sent";

}  // namespace

// m_table and m_sorting refer to the table inside m_session, so m_session has to stay declared
// before them in the class. The lambdas capture the objects behind the ports' references, not
// `ports` itself, which is gone when the constructor returns.
CNorvaneDlg::CNorvaneDlg(Ports ports)
    : m_loop(ports.loop),
      m_transport(ports.transport),
      m_view(ports.view),
      m_messages(ports.messages),
      m_dialogs(ports.dialogs),
      m_desktop(ports.desktop),
      m_session({ports.loop, ports.transport, ports.updates, std::move(ports.tickCount),
                 [&desktop = ports.desktop](const std::string& url) { desktop.OpenUrl(url); }}),
      m_table(m_session.Table()),
      m_sorting(m_session.Table(),
                [&view = ports.view](int column, std::string_view title) { view.SetColumnTitle(column, title); }) {
  // Looked up at each call, so a front end may set its callback after construction; an unset one
  // gives an empty list.
  m_session.searchedInterfaces = [this] {
    return searchedInterfaces ? searchedInterfaces() : std::vector<SearchedInterface>{};
  };
  m_session.diagnoseScan = [this](bool replySeen, const Status& started) {
    return diagnoseScan ? diagnoseScan(replySeen, started) : ScanDiagnosis{};
  };
  Present();
}

void CNorvaneDlg::Present() {
  CameraSession::Events& session = m_session.events;
  m_connections += session.scanStarted.Connect([this] {
    m_scanAfterBurst = false;
    SwitchCommandButtons(false);
    OnScanStartedForInventory();
  });
  m_connections += session.scanPhase.Connect([this](ScanPhase phase) { ShowScanPhase(phase); });
  m_connections += session.scanProgress.Connect([this](int searches) {
    m_view.SetProgress(searches, SCAN_TICKS);
    // Back to 0 when the searches stop: the most sent tells a whole scan.
    m_scanSearches = std::max(m_scanSearches, searches);
  });
  // An update keeps the command group off until its last camera has ended.
  m_connections += session.scanEnded.Connect([this](bool replySeen) {
    if (replySeen && !IsUpdating()) SwitchCommandButtons(true);
    RecordWholeScan();
  });
  m_connections += session.failed.Connect([this](const Error& error) { ShowError(error); });
  m_connections += session.replyReceived.Connect(
      [this](const CameraReply& reply) { events.replyReceived.Emit(reply.record); });
  m_connections += session.updateProgress.Connect(
      [this](const CameraPacket& camera, const UpdateProgressMsg& msg) { events.updateProgress.Emit(camera, msg); });
  // A scan under way gives the buttons back when it ends.
  m_connections += session.batchEnded.Connect([this] {
    if (!IsScanning()) EnableCommandButtons(true);
  });
  m_connections += session.changed.Connect([this] { RequestStatusLine(); });
  m_connections += m_session.Rollouts().events.settled.Connect(
      [this](const MacBytes& /*camera*/, const std::string& /*text*/) { RequestStatusLine(); });
}

// Searching turns the scan button into STOP, closing disables it so that it cannot be pressed
// again halfway, and idle restores it. The header stays off through closing, since only idle
// enables it.
void CNorvaneDlg::ShowScanPhase(ScanPhase phase) {
  switch (phase) {
    case ScanPhase::kSearching:
      m_view.SetControlText(IDC_START_SCAN, "STOP");
      m_view.EnableControl(IDC_START_SCAN, true);
      // No column may be clicked for sorting while the rows change.
      m_view.EnableHeader(false);
      return;
    case ScanPhase::kClosing: m_view.EnableControl(IDC_START_SCAN, false); return;
    case ScanPhase::kIdle:
      m_view.EnableControl(IDC_START_SCAN, true);
      m_view.SetControlText(IDC_START_SCAN, "START SCAN");
      m_view.EnableHeader(true);
      return;
  }
}

CNorvaneDlg::~CNorvaneDlg() { OnDestroy(); }

void CNorvaneDlg::ShowError(const Error& error) { m_messages.ShowMessage(error.Message()); }

bool CNorvaneDlg::OnInitDialog() {
  if (!m_adminMode) m_view.ShowControl(IDC_MAC, false);
  m_view.SetControlText(IDC_VERSION_LABEL, std::string("Version :") + NORVANE_VERSION_TEXT);
  // On failure the progress range, the mode label and the first status line are never set.
  if (const Status opened = m_session.Open(); !opened) {
    ShowError(opened.GetError());
    return false;
  }
  m_view.SetProgress(0, SCAN_TICKS);
  SwitchCommandButtons(false);
  m_view.SetControlText(IDC_MODE_LABEL, m_adminMode ? "ADMIN MODE" : "NORMAL MODE");
  ShowStatusLine();
  return true;
}

void CNorvaneDlg::OnDestroy() {
  if (m_destroyed) return;
  m_destroyed = true;
  m_session.Close();
  m_inventory.reset();  // waits for a write under way
  // A save the operator asked for is finished at once; the saver's thread
  // writes it out before the window goes.
  if (m_tableSave) SaveTableTurn();
}

// Unchecked, unlike EnableCommandButtons. The menu keys go off whichever value is passed.
void CNorvaneDlg::SwitchCommandButtons(bool enable) {
  for (int id : kCommandButtonGroup) m_view.EnableControl(id, enable);
  for (int id : kMenuKeys) m_view.EnableControl(id, false);
}

bool CNorvaneDlg::EnableCommandButtons(bool enable) {
  // Only switching on can be refused, and a refusal leaves the controls as they are.
  if (enable && (!m_transport.ReplySeen() || IsUpdating())) return false;
  SwitchCommandButtons(enable);
  return true;
}

void CNorvaneDlg::SetAdminMode(bool on) {
  m_adminMode = on;
  m_view.ShowControl(IDC_MAC, on);
  m_view.SetControlText(IDC_MODE_LABEL, on ? "ADMIN MODE" : "NORMAL MODE");
}

void CNorvaneDlg::StartScan() { (void)m_session.StartScan(); }

void CNorvaneDlg::InterfaceChosen() { m_session.InterfacesChanged(); }

void CNorvaneDlg::RequestStatusLine() {
  if (m_statusLinePending || m_destroyed) return;
  m_statusLinePending = true;
  m_loop.Post([this, alive = std::weak_ptr<int>(m_alive)] {
    if (alive.expired()) return;
    // Cleared before drawing, so a change raised while the line is drawn queues another one. Until
    // then further requests return early: ten rows added in one turn cost one redraw.
    m_statusLinePending = false;
    ShowStatusLine();
  });
}

void CNorvaneDlg::ShowStatusLine() {
  if (m_destroyed) return;
  // A firmware update clears the marks; then its own outcome, once every camera has settled.
  std::string lastCommand = m_session.Marks().Cleared() ? m_session.Rollouts().Report().Summary()
                                                        : m_session.Marks().Summary();
  if (m_scanAfterBurst) lastCommand += (lastCommand.empty() ? "" : "  |  ") + std::string(kScanAfterCommandText);
  if (const std::string inventory = InventoryStatus(); !inventory.empty()) {
    lastCommand += (lastCommand.empty() ? "" : "  |  ") + inventory;
  }
  if (!m_auditProblem.empty()) lastCommand += (lastCommand.empty() ? "" : "  |  ") + m_auditProblem;
  // An empty table after a scan that found nobody says why in its own area, in full.
  const ScanDiagnosis& diagnosis = m_session.LastScan().diagnosis;
  std::string note = m_table.RowCount() == 0 && !IsScanning() && !diagnosis.Empty() ? diagnosis.Text() : "";
  if (note != m_emptyTableNote) {
    m_view.SetControlText(IDC_EMPTY_TABLE_NOTE, note);
    m_emptyTableNote = std::move(note);
  }
  StatusLine line = MakeStatusLine(m_table, m_session.LastScan(), lastCommand);
  // Asked for after every batch of replies; the view hears only of a change.
  if (line.text == m_statusLineShown.text && line.toolTip == m_statusLineShown.toolTip) return;
  m_view.SetControlText(IDC_STATUS_LINE, line.text);
  m_view.SetToolTip(IDC_STATUS_LINE, line.toolTip);
  m_statusLineShown = std::move(line);
}

void CNorvaneDlg::StopScan() { m_session.StopScan(); }
void CNorvaneDlg::FinishScan() { m_session.Scan().Finish(); }
void CNorvaneDlg::OnCameraReply(CameraReply reply) { m_session.Scan().OnCameraReply(std::move(reply)); }
// Wraps the record with an empty origin and takes the same path as the overload above.
void CNorvaneDlg::OnCameraReply(CameraPacket record) { OnCameraReply(CameraReply{record, {}}); }
void CNorvaneDlg::AddCameraRow(const CameraPacket& record) { m_session.Scan().AddCameraRow({record, {}, true}); }
void CNorvaneDlg::OnColumnClick(int column) { m_sorting.OnColumnClick(column); }

}  // namespace norvane

#include "app/NorvaneDlg.h"

#include <time.h>

#include <utility>

#include "NorvaneVersion.h"

namespace norvane {

std::uint32_t GetTickCount() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
                                    static_cast<std::uint64_t>(ts.tv_nsec) / 1'000'000u);
}

CNorvaneDlg::CNorvaneDlg(Ports ports)
    : m_loop(ports.loop),
      m_transport(ports.transport),
      m_view(ports.view),
      m_messages(ports.messages),
      m_dialogs(ports.dialogs),
      m_desktop(ports.desktop),
      m_scan(ports.loop, ports.transport, ports.view, m_table, std::move(ports.tickCount)),
      m_sorting(ports.view, m_table),
      m_listOps(m_table, ports.transport, ports.desktop),
      m_bursts(ports.loop, ports.transport, m_table, m_listOps),
      m_batch(ports.loop, ports.updates, ports.transport, m_table),
      m_operations({ports.loop, m_table, m_scan, m_listOps, m_bursts, m_batch}),
      m_marks(ports.loop, m_table) {
  auto showError = [this](const Error& error) { ShowError(error); };
  m_scan.events.started = [this] {
    SwitchCommandButtons(false);
    m_droppedBeforeScan = m_scan.CamerasDropped();
    m_unansweredDroppedBeforeScan = m_scan.UnansweredDropped();
    m_lastScan = {};
    if (searchedInterfaces) m_lastScan.interfaces = searchedInterfaces();
    m_marks.OnScanStarted();
    RequestStatusLine();
  };
  // An update keeps the command group off until its last camera has ended.
  m_scan.events.ended = [this](bool replySeen) {
    if (replySeen && !IsUpdating()) SwitchCommandButtons(true);
    NoteScanEnd(replySeen, {});
    m_marks.OnScanEnded();
    // A camera that wrote its image and has not yet come back is searched for
    // until it does or its time is over; the next scan starts from the loop,
    // after this one has closed.
    m_operations.ExpireProofs();
    // Not when this end is that of a scan that could not start (it would not
    // start again either), nor of one the operator stopped: the next scan goes on.
    const bool stoppedByOperator = std::exchange(m_scanStoppedByOperator, false);
    if (m_operations.FirmwarePending() && !m_startingScan && !stoppedByOperator) {
      m_loop.Post([this, alive = std::weak_ptr<int>(m_alive)] {
        if (alive.lock() && !m_destroyed && m_operations.FirmwarePending() && !IsScanning()) StartScan();
      });
    }
  };
  m_scan.events.failed = showError;
  m_scan.events.listed = [this](const CameraPacket& record) {
    // The camera listed last decides the mode dialogs' initial choice.
    m_bursts.Choices() = {record.HasFlag(FLAG_DHCP), record.HasFlag(FLAG_AUTO_IP)};
    m_marks.OnRowListed(record);
    RequestStatusLine();
  };
  m_scan.events.replyReceived = [this](const CameraReply& reply) {
    if (onReplyReceived) onReplyReceived(reply.record);
    m_operations.OnReplyReceived(reply);
    m_marks.OnReplyReceived(reply);
    RequestStatusLine();  // a refreshed row may change its flags, a full table drops the camera
  };
  m_listOps.failed = showError;
  m_bursts.failed = showError;
  m_batch.failed = showError;
  // As the START SCAN button does: a scan, or the end of the one the operator started meanwhile.
  m_bursts.ended = [this] {
    m_marks.OnBurstEnded(m_bursts);
    if (!IsScanning()) {
      StartScan();
    } else {
      StopScan();
    }
  };
  m_marks.searchAgain = [this] {
    StartScan();
    return IsScanning();
  };
  m_marks.finished = [this] { RequestStatusLine(); };
  m_batch.progress = [this](const CameraPacket& camera, const UpdateProgressMsg& msg) {
    if (onUpdateProgress) onUpdateProgress(camera, msg);
    m_operations.OnUpdateProgress(camera, msg);
  };
  // A new scan shows the updated camera; one that already runs serves as well.
  m_batch.cameraFinished = [this] {
    if (!IsScanning()) StartScan();
  };
  // A scan under way gives the buttons back when it ends.
  m_batch.ended = [this] {
    if (!IsScanning()) EnableCommandButtons(true);
  };
}

CNorvaneDlg::~CNorvaneDlg() { OnDestroy(); }

void CNorvaneDlg::ShowError(const Error& error) { m_messages.ShowMessage(error.Message()); }

bool CNorvaneDlg::OnInitDialog() {
  if (!m_adminMode) m_view.ShowControl(IDC_MAC, false);
  m_view.SetControlText(IDC_VERSION_LABEL, std::string("Version :") + NORVANE_VERSION_TEXT);
  if (const Status opened = m_transport.OpenSendSocket(); !opened) {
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
  m_scan.Close();
  m_batch.Stop();
  m_bursts.StopAll();
  m_marks.Stop();
}

void CNorvaneDlg::SwitchCommandButtons(bool enable) {
  for (int id : kCommandButtonGroup) m_view.EnableControl(id, enable);
  for (int id : kMenuKeys) m_view.EnableControl(id, false);
}

bool CNorvaneDlg::EnableCommandButtons(bool enable) {
  if (enable && (!m_transport.ReplySeen() || IsUpdating())) return false;
  SwitchCommandButtons(enable);
  return true;
}

void CNorvaneDlg::SetAdminMode(bool on) {
  m_adminMode = on;
  m_view.ShowControl(IDC_MAC, on);
  m_view.SetControlText(IDC_MODE_LABEL, on ? "ADMIN MODE" : "NORMAL MODE");
}

void CNorvaneDlg::StartScan() {
  m_startingScan = true;
  const Status started = m_scan.Start(m_operations.KeepsTable());
  m_startingScan = false;
  if (!started) {
    NoteScanEnd(false, started);  // after the scan's own end, which took it for a silent one
    ShowError(started.GetError());
  }
}

void CNorvaneDlg::NoteScanEnd(bool replySeen, const Status& started) {
  if (m_destroyed) return;
  m_lastScan.camerasDropped = m_scan.CamerasDropped() - m_droppedBeforeScan;
  m_lastScan.unansweredDropped = m_scan.UnansweredDropped() - m_unansweredDroppedBeforeScan;
  m_lastScan.diagnosis = diagnoseScan ? diagnoseScan(replySeen, started) : ScanDiagnosis{};
  RequestStatusLine();
}

void CNorvaneDlg::InterfaceChosen() {
  if (searchedInterfaces) m_lastScan.interfaces = searchedInterfaces();
  RequestStatusLine();
}

void CNorvaneDlg::RequestStatusLine() {
  if (m_statusLinePending || m_destroyed) return;
  m_statusLinePending = true;
  m_loop.Post([this, alive = std::weak_ptr<int>(m_alive)] {
    if (alive.expired()) return;
    m_statusLinePending = false;
    ShowStatusLine();
  });
}

void CNorvaneDlg::ShowStatusLine() {
  if (m_destroyed) return;
  StatusLine line = MakeStatusLine(m_table, m_lastScan, m_marks.Summary());
  // Asked for after every batch of replies; the view hears only of a change.
  if (line.text == m_statusLineShown.text && line.toolTip == m_statusLineShown.toolTip) return;
  m_view.SetControlText(IDC_STATUS_LINE, line.text);
  m_view.SetToolTip(IDC_STATUS_LINE, line.toolTip);
  m_statusLineShown = std::move(line);
}
void CNorvaneDlg::StopScan() { m_scan.Stop(); }
void CNorvaneDlg::FinishScan() { m_scan.Finish(); }
void CNorvaneDlg::OnCameraReply(CameraReply reply) { m_scan.OnCameraReply(std::move(reply)); }
void CNorvaneDlg::OnCameraReply(CameraPacket record) { OnCameraReply(CameraReply{std::move(record), {}}); }
void CNorvaneDlg::AddCameraRow(const CameraPacket& record) { m_scan.AddCameraRow({record, {}, true}); }
void CNorvaneDlg::OnColumnClick(int column) { m_sorting.OnColumnClick(column); }

}  // namespace norvane

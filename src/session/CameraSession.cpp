#include "session/CameraSession.h"

#include <time.h>

namespace norvane {

std::uint32_t GetTickCount() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
                                    static_cast<std::uint64_t>(ts.tv_nsec) / 1'000'000u);
}

CameraSession::CameraSession(Ports ports)
    : m_transport(ports.transport),
      m_scan(ports.loop, ports.transport, m_table, std::move(ports.tickCount)),
      m_listOps(m_table, ports.transport, std::move(ports.openUrl)),
      m_bursts(ports.loop, ports.transport, m_table, m_listOps),
      m_batch(ports.loop, ports.updates, ports.transport, m_table),
      m_scans(m_scan, m_batch),
      m_rollout({ports.loop, m_table, m_scan, m_scans, m_batch}),
      m_operations({ports.loop, m_table, m_scan, m_scans, m_listOps, m_bursts, m_batch, m_rollout}),
      m_marks(ports.loop, m_table) {
  Wire();
}

CameraSession::~CameraSession() { Close(); }

Status CameraSession::Open() { return m_transport.OpenSendSocket(); }

void CameraSession::Close() {
  if (m_closed) return;
  m_closed = true;
  // The receive thread must not outlive the table whose records it hands over.
  m_scan.Close();
  m_batch.Stop();
  m_bursts.StopAll();
  m_marks.Stop();
}

void CameraSession::Wire() {
  auto fail = [this](const Error& error) { events.failed.Emit(error); };
  // The proof's own searches (the table left alone) are the rollout's
  // business: nobody else hears of their start, phases or end.
  m_connections += m_operations.judged.Connect(
      [this](const SentCommand& sent, std::size_t index, const CameraOutcome& outcome) {
        events.commandJudged.Emit(sent, index, outcome);
      });
  m_connections += m_scan.events.started.Connect([this] {
    if (Background()) return;
    m_droppedBeforeScan = m_scan.CamerasDropped();
    m_unansweredDroppedBeforeScan = m_scan.UnansweredDropped();
    m_lastScan = {};
    if (searchedInterfaces) m_lastScan.interfaces = searchedInterfaces();
    m_marks.OnScanStarted();
    events.scanStarted.Emit();
    events.changed.Emit();
  });
  m_connections += m_scan.events.phaseChanged.Connect([this](ScanPhase phase) {
    if (!Background()) events.scanPhase.Emit(phase);
  });
  m_connections += m_scan.events.progressChanged.Connect([this](int searches) {
    if (!Background()) events.scanProgress.Emit(searches);
  });
  m_connections += m_scan.events.ended.Connect([this](bool replySeen) {
    if (Background()) return;
    NoteScanEnd(replySeen, {});
    m_marks.OnScanEnded();
    events.scanEnded.Emit(replySeen);
    CheckRolloutEnded();
  });
  m_connections += m_scan.events.failed.Connect(fail);
  m_connections += m_scan.events.listed.Connect([this](const CameraRow& row) {
    const CameraPacket& record = row.packet;
    // The camera listed last decides the mode dialogs' initial choice.
    m_bursts.Choices() = {record.HasFlag(FLAG_DHCP), record.HasFlag(FLAG_AUTO_IP)};
    m_marks.OnRowListed(row);
    events.rowListed.Emit(record);
    events.changed.Emit();
  });
  m_connections += m_scan.events.replyReceived.Connect([this](const CameraReply& reply) {
    m_operations.OnReplyReceived(reply);
    m_marks.OnReplyReceived(reply);
    events.replyReceived.Emit(reply);
    events.changed.Emit();  // a refreshed row may change its flags, a full table drops the camera
  });
  m_connections += m_listOps.events.failed.Connect(fail);
  m_connections += m_bursts.events.failed.Connect(fail);
  m_connections += m_batch.events.failed.Connect(fail);
  // A scan follows the burst to find out what took: one of its own, or the
  // one already running, which the burst's end never stops.
  m_connections += m_bursts.events.ended.Connect([this] {
    m_marks.OnBurstEnded(m_bursts);
    if (!IsScanning()) (void)StartScan();  // a failure is told as an event
  });
  m_marks.searchAgain = [this] {
    (void)StartScan();  // a failure is told as an event
    return IsScanning();
  };
  m_connections += m_marks.events.finished.Connect([this] {
    JudgeMarks();
    events.commandSettled.Emit();
    events.changed.Emit();
  });
  m_connections += m_rollout.events.progress.Connect([this](const CameraPacket& camera, const UpdateProgressMsg& msg) {
    m_rolloutRunning = true;
    events.updateProgress.Emit(camera, msg);
  });
  m_connections += m_rollout.events.settled.Connect([this](const MacBytes& mac, const std::string& text) {
    events.cameraUpdated.Emit(mac, text);
    CheckRolloutEnded();
  });
  m_connections += m_batch.events.ended.Connect([this] {
    events.batchEnded.Emit();
    CheckRolloutEnded();
  });
}

void CameraSession::JudgeMarks() {
  if (!m_marks.IsFinal() || m_marks.Generation() == m_judgedMarks) return;
  m_judgedMarks = m_marks.Generation();
  const SentCommand& sent = m_marks.Sent();
  const std::vector<std::pair<MacBytes, CommandMark>> marks = m_marks.Marks();
  for (std::size_t i = 0; i < marks.size() && i < sent.cameras.size(); ++i) {
    const CommandMark mark = marks[i].second;
    const Verdict verdict = mark == CommandMark::kApplied || mark == CommandMark::kRestarted ? Verdict::kVerified
                            : mark == CommandMark::kDisputed                                 ? Verdict::kDisputed
                                                                                             : Verdict::kNotVerified;
    const int clones = i < sent.clones.size() ? sent.clones[i] : 1;
    events.commandJudged.Emit(sent, i, CameraOutcome{sent.cameras[i], verdict, clones, sent.AnsweredFrom(i)});
  }
}

void CameraSession::CheckRolloutEnded() {
  if (!m_rolloutRunning || m_batch.IsRunning() || m_rollout.FirmwarePending()) return;
  m_rolloutRunning = false;
  events.rolloutEnded.Emit();
}

Status CameraSession::StartScan() {
  Status started = m_scans.Start();
  if (!started) {
    NoteScanEnd(false, started);  // after the scan's own end, which took it for a silent one
    events.failed.Emit(started.GetError());
  }
  return started;
}

void CameraSession::StopScan() {
  if (IsScanning()) m_scan.Stop();
}

void CameraSession::StopScanByOperator() {
  m_marks.OnScanStoppedByOperator();
  m_rollout.StopSearching();
  StopScan();
}

void CameraSession::NoteScanEnd(bool replySeen, const Status& started) {
  if (m_closed) return;
  m_lastScan.camerasDropped = m_scan.CamerasDropped() - m_droppedBeforeScan;
  m_lastScan.unansweredDropped = m_scan.UnansweredDropped() - m_unansweredDroppedBeforeScan;
  m_lastScan.floods = m_scan.Floods();
  m_lastScan.diagnosis = diagnoseScan ? diagnoseScan(replySeen, started) : ScanDiagnosis{};
  events.changed.Emit();
}

void CameraSession::InterfacesChanged() {
  if (searchedInterfaces) m_lastScan.interfaces = searchedInterfaces();
  events.changed.Emit();
}

}  // namespace norvane

// The scan cycle of the main window: fifty search requests 300 ms apart, each
// answering camera listed once by its MAC address, and the receive side closed
// one second after the last request.
#include "app/NorvaneDlg.h"
#include "discovery/CameraText.h"
#include "discovery/RowTexts.h"
#include "res/ControlIds.h"

namespace norvane {

namespace {
constexpr std::chrono::milliseconds kScanPeriod{300};
constexpr std::chrono::milliseconds kScanStopDelay{1000};
}  // namespace

void CNorvaneDlg::StartScan() {
  if (!m_transport.OpenReceiveSocket()) {
    EndScanThatCouldNotStart();
    return;
  }
  const int replySeenBefore = m_transport.m_bReplySeen;
  m_transport.m_bReplySeen = 0;
  m_transport.m_bScanning = true;
  const bool receiving = m_transport.StartReceiveThread([this](CameraTransport::ReplyBatch replies) {
    for (CameraPacket& record : replies) OnCameraReply(record);
  });
  if (!receiving) {
    m_transport.m_bReplySeen = replySeenBefore;
    EndScanThatCouldNotStart();
    return;
  }
  KillScanTimer();
  m_nScanTimer = m_loop.SetTimer(TIMER_SCAN, kScanPeriod, [this] { OnTimer(TIMER_SCAN); });
  m_view.SetControlText(IDC_START_SCAN, "STOP");
  // While an update runs, its cameras' progress lives in their rows: the scan
  // refreshes the rows in place, and a camera that does not answer keeps its row.
  m_bRefreshingScan = m_bUpdating;
  if (!m_bRefreshingScan) m_cameraList.DeleteAll();
  SwitchCommandButtons(false);
  m_view.EnableHeader(false);
}

void CNorvaneDlg::EndScanThatCouldNotStart() {
  // The operator has been told why. Ending it as any scan ends means nothing
  // restarts it, and a command that started it gets its buttons back.
  FinishScan();
}

void CNorvaneDlg::StopScan() {
  KillScanTimer();
  m_view.EnableControl(IDC_START_SCAN, false);
  if (m_nStopTimer != 0) {
    m_loop.KillTimer(TIMER_SCAN_STOP);
    m_nStopTimer = 0;
  }
  m_nStopTimer = m_loop.SetTimer(TIMER_SCAN_STOP, kScanStopDelay, [this] { OnTimer(TIMER_SCAN_STOP); });
}

void CNorvaneDlg::FinishScan() {
  if (m_nStopTimer != 0) {
    m_loop.KillTimer(TIMER_SCAN_STOP);
    m_nStopTimer = 0;
  }
  m_view.EnableControl(IDC_START_SCAN, true);
  m_view.SetControlText(IDC_START_SCAN, "START SCAN");
  m_transport.StopReceive();
  // An update keeps the command group off until its last camera has ended.
  if (m_transport.m_bReplySeen > 0 && !m_bUpdating) SwitchCommandButtons(true);
  m_view.EnableHeader(true);
}

bool CNorvaneDlg::KillScanTimer() {
  if (m_nScanTimer != 0) {
    m_loop.KillTimer(TIMER_SCAN);
    m_nScanTimer = 0;
    SetScanProgress(0);
  }
  return true;
}

void CNorvaneDlg::OnCameraReply(CameraPacket record) {
  if (onReplyReceived && IsValidReply(record)) onReplyReceived(record);
  if (CheckReply(record)) AddCameraRow(record);
}

bool CNorvaneDlg::CheckReply(CameraPacket& record) {
  if (record.opcode() != OPC_SEARCH_REPLY) return false;
  if (record.Get(fields::magic) != CAMERA_MAGIC) return false;
  // Cameras whose firmware text starts with "Qor" are never listed.
  const std::string firmware = ToDisplayText(record.Get(fields::fwVersion));
  if (firmware.compare(0, 3, "Qor") == 0) return false;
  if (m_cameraList.RowCount() == 0) return true;
  if (const int index = m_cameraList.IndexOfMac(record.Get(fields::macAddr)); index >= 0) {
    if (m_bRefreshingScan) {
      RefreshCameraRow(index, record);
    } else {
      m_cameraList.Row(index).packet.Set(fields::searchTick, record.Get(fields::searchTick));
    }
    return false;
  }
  // Any host can answer with made-up addresses and the protocol cannot tell them
  // from cameras, so a flood is listed like cameras are, up to a limit far beyond
  // any real network; past it new addresses are dropped and memory stays bounded.
  if (m_cameraList.RowCount() >= kMaxCameraRows) {
    ++m_nCamerasDropped;
    return false;
  }
  // A camera that joins a table that already has rows hears its own reply back.
  record.Set(fields::opcode, OPC_LISTED);
  m_transport.SendPacket(record);
  return true;
}

void CNorvaneDlg::RefreshCameraRow(int index, const CameraPacket& record) {
  CameraRow& row = m_cameraList.Row(index);
  if (row.packet == record) return;
  std::array<std::string, kColumnCount> texts = MakeRowTexts(record, index);
  // The row keeps its number and the update's progress text.
  texts[COL_NUMBER] = row.texts[COL_NUMBER];
  texts[COL_UPDATE] = row.texts[COL_UPDATE];
  m_cameraList.ReplaceRow(index, record, std::move(texts));
}

void CNorvaneDlg::AddCameraRow(const CameraPacket& record) {
  const int index = m_cameraList.RowCount();
  m_cameraList.AppendRow(record, MakeRowTexts(record, index));
  // The camera listed last decides the mode dialogs' initial choice.
  m_nAutoIpChoice = record.HasFlag(FLAG_AUTO_IP) ? 1 : 0;
  m_nDhcpChoice = record.HasFlag(FLAG_DHCP) ? 1 : 0;
}

}  // namespace norvane

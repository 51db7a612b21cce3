#include "discovery/ScanCycle.h"

#include "discovery/CameraText.h"
#include "discovery/RowTexts.h"
#include "res/ControlIds.h"

namespace norvane {

namespace {
constexpr std::chrono::milliseconds kScanPeriod{300};
constexpr std::chrono::milliseconds kScanStopDelay{1000};
}  // namespace

ScanCycle::ScanCycle(EventLoop& loop, CameraTransport& transport, MainView& view, CameraTable& table,
                     std::function<std::uint32_t()> tickCount)
    : m_loop(loop), m_transport(transport), m_view(view), m_table(table), m_tickCount(std::move(tickCount)) {}

void ScanCycle::Report(const Status& status) {
  if (!status && events.failed) events.failed(status.GetError());
}

Status ScanCycle::Start(bool keepTable) {
  Status started = m_transport.OpenReceiveSocket();
  if (started) {
    started = m_transport.StartReceiveThread([this](CameraTransport::ReplyBatch replies) {
      m_inBatch = true;
      for (CameraReply& reply : replies) OnCameraReply(std::move(reply));
      m_inBatch = false;
      SendListedEchoes();
    });
  }
  if (!started) {
    // The scan ends as any scan ends, so nothing restarts it and a command that
    // started it gets its buttons back.
    Finish();
    return started;
  }
  KillScanTimer();
  m_scanTimer = m_loop.SetTimer(TIMER_SCAN, kScanPeriod, [this] { OnTimer(TIMER_SCAN); });
  m_view.SetControlText(IDC_START_SCAN, "STOP");
  m_keepTable = keepTable;
  if (!m_keepTable) m_table.DeleteAll();
  if (events.started) events.started();
  m_view.EnableHeader(false);
  return {};
}

void ScanCycle::Stop() {
  KillScanTimer();
  m_view.EnableControl(IDC_START_SCAN, false);
  if (m_stopTimer != 0) {
    m_loop.KillTimer(TIMER_SCAN_STOP);
    m_stopTimer = 0;
  }
  m_stopTimer = m_loop.SetTimer(TIMER_SCAN_STOP, kScanStopDelay, [this] { OnTimer(TIMER_SCAN_STOP); });
}

void ScanCycle::Finish() {
  if (m_stopTimer != 0) {
    m_loop.KillTimer(TIMER_SCAN_STOP);
    m_stopTimer = 0;
  }
  m_view.EnableControl(IDC_START_SCAN, true);
  m_view.SetControlText(IDC_START_SCAN, "START SCAN");
  m_transport.StopReceive();
  if (events.ended) events.ended(m_transport.ReplySeen());
  m_view.EnableHeader(true);
}

void ScanCycle::Close() {
  // The receive thread must not outlive the window whose records it hands over.
  if (m_transport.IsScanning()) m_transport.StopReceive();
  KillScanTimer();
  if (m_stopTimer != 0) {
    m_loop.KillTimer(TIMER_SCAN_STOP);
    m_stopTimer = 0;
  }
}

bool ScanCycle::OnTimer(int id) {
  if (id == TIMER_SCAN) {
    if (m_transport.IsScanning()) {
      ++m_searchesSent;
      Report(m_transport.SendPacket(BuildSearchRequest(m_tickCount())));
    }
    if (m_progress < SCAN_TICKS) SetProgress(m_progress + 1);
    if (m_progress == SCAN_TICKS) Stop();
    return true;
  }
  if (id == TIMER_SCAN_STOP) {
    Finish();
    return true;
  }
  return false;
}

bool ScanCycle::KillScanTimer() {
  if (m_scanTimer != 0) {
    m_loop.KillTimer(TIMER_SCAN);
    m_scanTimer = 0;
    SetProgress(0);
  }
  return true;
}

void ScanCycle::SetProgress(int position) {
  m_progress = position;
  m_view.SetProgress(position, SCAN_TICKS);
}

void ScanCycle::OnCameraReply(CameraReply reply) {
  if (events.replyReceived && IsValidReply(reply.record)) events.replyReceived(reply.record);
  if (CheckReply(reply)) AddCameraRow(reply);
  if (!m_inBatch) SendListedEchoes();
}

void ScanCycle::SendListedEchoes() {
  if (m_listedEchoes.empty()) return;
  Report(m_transport.SendPackets(m_listedEchoes));
  m_listedEchoes.clear();
}

bool ScanCycle::CheckReply(CameraReply& reply) {
  CameraPacket& record = reply.record;
  if (record.opcode() != OPC_SEARCH_REPLY) return false;
  if (record.Get(fields::magic) != CAMERA_MAGIC) return false;
  // Cameras whose firmware text starts with "Qor" are never listed. Read from
  // the record's bytes: every reply of every search passes here.
  const std::uint8_t* firmware = &record.bytes[fields::fwVersion.offset];
  if (firmware[0] == 'Q' && firmware[1] == 'o' && firmware[2] == 'r') return false;
  if (m_table.RowCount() == 0) return true;
  if (const int index = m_table.IndexOf(record.Get(fields::macAddr), reply.origin.source); index >= 0) {
    if (m_keepTable) {
      RefreshCameraRow(index, reply);
    } else {
      m_table.Row(index).packet.Set(fields::searchTick, record.Get(fields::searchTick));
    }
    return false;
  }
  // Any host can answer with made-up addresses and the protocol cannot tell them
  // from cameras, so a flood is listed like cameras are, up to a limit far beyond
  // any real network; past it new addresses are dropped and memory stays bounded.
  if (m_table.RowCount() >= kMaxCameraRows) {
    ++m_camerasDropped;
    return false;
  }
  // A camera that joins a table that already has rows hears its own reply back.
  record.Set(fields::opcode, OPC_LISTED);
  m_listedEchoes.push_back(record);
  return true;
}

void ScanCycle::RefreshCameraRow(int index, const CameraReply& reply) {
  CameraRow& row = m_table.Row(index);
  if (row.packet == reply.record && row.origin == reply.origin) return;
  std::array<std::string, kColumnCount> texts = MakeRowTexts(reply.record, index);
  // The row keeps its number, the update's progress text and the last command's mark.
  texts[COL_NUMBER] = row.texts[COL_NUMBER];
  texts[COL_UPDATE] = row.texts[COL_UPDATE];
  texts[COL_LAST_COMMAND] = row.texts[COL_LAST_COMMAND];
  m_table.ReplaceRow(index, reply.record, std::move(texts), reply.origin);
}

void ScanCycle::AddCameraRow(const CameraReply& reply) {
  const int index = m_table.RowCount();
  m_table.AppendRow(reply.record, MakeRowTexts(reply.record, index), reply.origin);
  if (events.listed) events.listed(reply.record);
}

}  // namespace norvane

#include "discovery/ScanCycle.h"

#include "discovery/CameraText.h"
#include "discovery/RowTexts.h"
#include "res/ControlIds.h"

namespace norvane {

ScanCycle::ScanCycle(EventLoop& loop, CameraTransport& transport, CameraTable& table,
                     std::function<std::uint32_t()> tickCount)
    : m_loop(loop), m_transport(transport), m_table(table), m_tickCount(std::move(tickCount)) {}

void ScanCycle::Report(const Status& status) {
  if (!status) events.failed.Emit(status.GetError());
}

void ScanCycle::SetPhase(ScanPhase phase) {
  if (phase == m_phase) return;
  m_phase = phase;
  events.phaseChanged.Emit(phase);
}

Status ScanCycle::Start(TableUse use) {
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
  m_scanTimer = m_loop.SetTimer(TIMER_SCAN, m_periods.search, [this] { OnTimer(TIMER_SCAN); });
  m_use = use;
  m_floods.NewScan();
  SetPhase(ScanPhase::kSearching);
  if (m_use == TableUse::kEmptyFirst) m_table.DeleteAll();
  events.started.Emit();
  // As a tick of its own: counted, judged by the ledger and on the progress bar.
  if (m_periods.searchAtStart) OnTimer(TIMER_SCAN);
  return {};
}

void ScanCycle::Stop() { Stop(m_periods.closing); }

void ScanCycle::Stop(std::chrono::milliseconds closing) {
  KillScanTimer();
  SetPhase(ScanPhase::kClosing);
  if (m_stopTimer != 0) {
    m_loop.KillTimer(TIMER_SCAN_STOP);
    m_stopTimer = 0;
  }
  m_stopTimer = m_loop.SetTimer(TIMER_SCAN_STOP, closing, [this] { OnTimer(TIMER_SCAN_STOP); });
}

void ScanCycle::Finish() {
  if (m_stopTimer != 0) {
    m_loop.KillTimer(TIMER_SCAN_STOP);
    m_stopTimer = 0;
  }
  m_transport.StopReceive();
  SetPhase(ScanPhase::kIdle);
  events.ended.Emit(m_transport.ReplySeen());
}

void ScanCycle::Close() {
  // Stop the receive thread before anything else: it posts records to a window that is going away.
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
      const std::uint32_t tick = m_tickCount();
      m_ledger.Sent(tick);
      Report(m_transport.SendPacket(BuildSearchRequest(tick)));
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
  events.progressChanged.Emit(position);
}

void ScanCycle::OnCameraReply(CameraReply reply) {
  const bool valid = IsValidReply(reply.record);
  // Only a reply without a tick is judged by the clock; the clock is not read for the others.
  const std::uint32_t tick = reply.record.Get(fields::searchTick);
  reply.answered = valid && m_ledger.Judge(tick, tick == 0 ? m_tickCount() : 0) != Freshness::kStale;
  // An unknown source (0.0.0.0) is no address to judge.
  if (valid && reply.origin.source != Ipv4Octets{}) {
    const SourceVerdict verdict = m_floods.Note(reply.origin.source, reply.record.Get(fields::macAddr));
    if (verdict != SourceVerdict::kCamera) reply.answered = false;  // made up: it answers nothing
    if (verdict == SourceVerdict::kBecameFlooding && m_use != TableUse::kLeaveAlone) {
      HoldFloodingSource(reply.origin.source);
    }
  }
  if (valid) events.replyReceived.Emit(reply);
  // A scan that leaves the table alone only passes the answers on.
  if (m_use == TableUse::kLeaveAlone) return;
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
  // Firmware whose text begins with "Qor" (this exact case) stays out of the
  // table. Checked on the raw bytes: this runs for every reply to every search.
  const std::uint8_t* firmware = &record.bytes[fields::fwVersion.offset];
  if (firmware[0] == 'Q' && firmware[1] == 'o' && firmware[2] == 'r') return false;
  const MacBytes mac = record.Get(fields::macAddr);
  if (const int index = m_table.IndexOf(mac, reply.origin.source); index >= 0) {
    if (m_table.Row(index).answered || !reply.answered) {
      OnRepeat(index, reply);
      return false;
    }
    // The camera answers from where only a record that answered nothing had
    // come: that record makes way for the camera.
    m_table.DeleteRow(index);
  }
  if (reply.answered) {
    const std::vector<int> rows = m_table.RowsWithMac(mac);
    if (!rows.empty() && FollowOtherAddress(rows, reply)) return false;
  }
  // A flooding source keeps a few rows, so the operator sees what it sends;
  // the rest of its records are counted, not listed.
  if (!reply.answered && m_floods.Floods(reply.origin.source) && !m_floods.TakeRow(reply.origin.source)) return false;
  // Any host can answer with made-up addresses and the protocol cannot tell them
  // from cameras, so a flood is listed like cameras are, up to a limit far beyond
  // any real network; past it new addresses are dropped and memory stays bounded.
  // Records that answered no search have a room of their own.
  if (RoomFull(reply.answered)) return false;
  if (reply.answered) EchoIfJoining(reply);
  return true;
}

bool ScanCycle::RoomFull(bool answered) {
  if (answered) {
    if (m_table.RowCount() - m_table.UnansweredCount() < kMaxCameraRows) return false;
    ++m_camerasDropped;
    return true;
  }
  if (m_table.UnansweredCount() < kMaxUnansweredRows) return false;
  ++m_unansweredDropped;
  return true;
}

void ScanCycle::HoldFloodingSource(const Ipv4Octets& source) {
  for (int index = m_table.RowCount() - 1; index >= 0; --index) {
    const CameraRow& row = m_table.Row(index);
    if (row.move && row.move->reply.origin.source == source) m_table.SetMove(index, std::nullopt);
    if (row.origin.source != source) continue;
    if (m_floods.TakeRow(source)) {
      m_table.SetUnanswered(index);
    } else {
      m_table.DeleteRow(index);
    }
  }
}

void ScanCycle::EchoIfJoining(CameraReply& reply) {
  // Echo the reply back as OPC_LISTED, except to the first camera of an empty table.
  if (m_table.RowCount() == 0) return;
  reply.record.Set(fields::opcode, OPC_LISTED);
  m_listedEchoes.push_back(reply.record);
}

void ScanCycle::OnRepeat(int index, const CameraReply& reply) {
  CameraRow& row = m_table.Row(index);
  if (reply.answered) {
    row.lastAnswered = m_searchesSent;
    // Its own address answers again after another one did: two cameras.
    if (row.move && m_searchesSent >= row.move->since) {
      ListClone(index);
      // Listing the clone may have removed a row above this one.
      index = m_table.IndexOf(reply.record.Get(fields::macAddr), reply.origin.source);
    }
  }
  if (m_use == TableUse::kRefresh && reply.answered) {
    RefreshCameraRow(index, reply);
  } else {
    row.packet.Set(fields::searchTick, reply.record.Get(fields::searchTick));
  }
}

bool ScanCycle::FollowOtherAddress(const std::vector<int>& rows, const CameraReply& reply) {
  for (const int index : rows) {
    const CameraRow& row = m_table.Row(index);
    if (!row.move || row.move->reply.origin.source != reply.origin.source) continue;
    CameraMove move = *row.move;
    move.reply = reply;
    if (!move.confirmed && row.lastAnswered < move.since && m_searchesSent - move.since >= kMoveSilentSearches) {
      move.confirmed = true;
    }
    if (move.confirmed && m_use == TableUse::kRefresh) {
      // A scan that keeps the table follows the camera to its new address.
      m_table.SetMove(index, std::nullopt);
      RefreshCameraRow(index, reply);
      m_table.Row(index).lastAnswered = m_searchesSent;
    } else {
      m_table.SetMove(index, std::move(move));
    }
    return true;
  }
  // A first answer from a second address: held back while it may be a move.
  if (rows.size() == 1 && !m_table.Row(rows.front()).move) {
    m_table.SetMove(rows.front(), CameraMove{reply, m_searchesSent, false});
    return true;
  }
  return false;  // a third address answers: a clone at least
}

void ScanCycle::ListClone(int index) {
  CameraReply clone = m_table.Row(index).move->reply;
  m_table.SetMove(index, std::nullopt);
  // A record that answered nothing from the clone's address makes way for it,
  // as it would for a first answer from there: one row for each MAC and address.
  if (const int there = m_table.IndexOf(clone.record.Get(fields::macAddr), clone.origin.source); there >= 0) {
    if (m_table.Row(there).answered) return;
    m_table.DeleteRow(there);
  }
  if (RoomFull(true)) return;
  EchoIfJoining(clone);
  AddCameraRow(clone);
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
  // Numbered in the order of arrival, listed where the table's order puts it.
  const int index = m_table.AppendRow(reply.record, MakeRowTexts(reply.record, m_table.RowCount()), reply.origin,
                                      reply.answered);
  m_table.Row(index).lastAnswered = m_searchesSent;
  events.listed.Emit(m_table.Row(index));
}

}  // namespace norvane

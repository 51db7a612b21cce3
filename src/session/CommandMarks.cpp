#include "session/CommandMarks.h"

#include <algorithm>
#include <array>

#include "discovery/ShownPhrases.h"
#include "res/ControlIds.h"

namespace norvane {

std::string_view ToString(MarkedCommand command) {
  switch (command) {
    case MarkedCommand::kIpChange: return "IP change";
    case MarkedCommand::kDhcp: return "DHCP";
    case MarkedCommand::kAutoIp: return "Auto-IP";
    case MarkedCommand::kMacChange: return "MAC change";
    case MarkedCommand::kReboot: return "Reboot";
    case MarkedCommand::kFactory: return "Factory reset";
    case MarkedCommand::kPlan: return "Addressing plan";
  }
  return "Command";
}

std::string_view MarkText(CommandMark mark) {
  switch (mark) {
    case CommandMark::kWaiting: return "";
    case CommandMark::kApplied: return "applied";
    case CommandMark::kNotApplied: return "not applied";
    case CommandMark::kRestarted: return "restarted";
    case CommandMark::kNotBack: return "not back";
    case CommandMark::kDisputed: return "disputed";
  }
  return "";
}

namespace {
bool Passed(CommandMark mark) { return mark == CommandMark::kApplied || mark == CommandMark::kRestarted; }
// Nothing a later answer shows changes it.
bool Settled(CommandMark mark) { return Passed(mark) || mark == CommandMark::kDisputed; }
}  // namespace

CommandMarks::CommandMarks(EventLoop& loop, CameraTable& table, std::chrono::milliseconds restartWait)
    : m_loop(loop), m_table(table), m_restartWait(restartWait) {}

CommandMarks::~CommandMarks() { Stop(); }

void CommandMarks::Stop() { StopWaiting(); }

void CommandMarks::StopWaiting() {
  // Zero means that no timer is set, so this may be called twice, or for a settings command, which
  // sets none.
  if (m_waitTimer == 0) return;
  m_loop.KillTimer(TIMER_RESTART_WAIT);
  m_waitTimer = 0;
}

void CommandMarks::Clear() {
  StopWaiting();
  m_stage = Stage::kNone;
  m_sent = {};
  m_marks.clear();
  m_measuredAt.clear();
  m_sourcesBefore.clear();
  m_byMac.clear();
  m_waitOver = false;
  for (int row = 0; row < m_table.RowCount(); ++row) {
    if (!m_table.Row(row).texts[COL_LAST_COMMAND].empty()) m_table.SetText(row, COL_LAST_COMMAND, "");
  }
}

void CommandMarks::Begin(MarkedCommand command, SentCommand sent) {
  Clear();
  ++m_generation;
  m_command = command;
  m_sent = std::move(sent);
  m_marks.assign(m_sent.cameras.size(), CommandMark::kWaiting);
  m_measuredAt.assign(m_sent.cameras.size(), {});
  m_sourcesBefore.assign(m_sent.cameras.size(), {});
  for (std::size_t i = 0; i < m_sent.cameras.size(); ++i) {
    m_byMac.emplace(m_sent.cameras[i], i);
    for (const int row : m_table.RowsWithMac(m_sent.cameras[i])) {
      m_sourcesBefore[i].push_back(CurrentOrigin(m_table.Row(row)).source);
    }
    if (i < m_sent.answersAs.size() && m_sent.answersAs[i] != m_sent.cameras[i])
      m_byMac.emplace(m_sent.answersAs[i], i);
  }
  if (!IsRestart()) {
    // The rows listed until the burst has ended show the cameras as they were.
    m_stage = Stage::kSending;
    return;
  }
  m_stage = Stage::kFollowing;
  m_waitTimer = m_loop.SetTimer(TIMER_RESTART_WAIT, m_restartWait, [this] { OnWaitOver(); });
}

void CommandMarks::OnBurstEnded(const CommandBursts& bursts) {
  if (m_stage != Stage::kSending) return;
  // MAC change can be the last choice because restarts never enter the sending stage. If another
  // command's burst ends first, this command's timer still runs and the stage stays.
  const int timer = m_command == MarkedCommand::kIpChange ? TIMER_IP_CHANGE
                    : m_command == MarkedCommand::kDhcp   ? TIMER_DHCP
                    : m_command == MarkedCommand::kAutoIp ? TIMER_AUTO_IP
                    : m_command == MarkedCommand::kPlan   ? TIMER_PLAN
                                                          : TIMER_MAC_CHANGE;
  if (!bursts.IsRunning(timer)) m_stage = Stage::kFollowing;
}

void CommandMarks::OnScanStarted() { m_scanRunning = true; }

void CommandMarks::OnScanEnded() {
  const bool searched = m_scanRunning;  // not so when the scan could not start
  m_scanRunning = false;
  if (m_stage != Stage::kFollowing || m_searchingAgain) return;
  // A settings command is judged by one scan, while a restart goes on until its wait is over. A
  // scan that could not start ends a restart too, rather than leading to another attempt.
  if (!IsRestart() || m_waitOver || !searched) {
    Finish();
    return;
  }
  // A restart can take longer than a scan: search again, once this scan's end
  // has run its course.
  m_loop.Post([this, alive = std::weak_ptr<int>(m_alive)] {
    // By the time this runs the object may be gone, the stage may have changed, or another scan
    // may have started, which then decides at its own end.
    if (alive.expired() || m_stage != Stage::kFollowing || m_scanRunning) return;
    if (m_waitOver || !searchAgain) {
      Finish();
      return;
    }
    // A failed start can call OnScanEnded from inside searchAgain. The flag makes that call return
    // early, so Finish is left to the result below.
    m_searchingAgain = true;
    const bool started = searchAgain();
    m_searchingAgain = false;
    if (!started) Finish();
  });
}

void CommandMarks::OnScanStoppedByOperator() {
  // A settings command needs nothing here, as its scan's end is final anyway. For a restart this
  // has to come before the scan is stopped, or that end would start another search.
  if (m_stage != Stage::kFollowing || !IsRestart()) return;
  StopWaiting();
  m_waitOver = true;  // the scan's end decides
}

void CommandMarks::OnWaitOver() {
  StopWaiting();
  m_waitOver = true;
  // A running scan decides at its end; between scans nothing more is coming.
  if (m_stage == Stage::kFollowing && !m_scanRunning) Finish();
}

void CommandMarks::OnReplyReceived(const CameraReply& reply) {
  const auto [first, last] = m_byMac.equal_range(reply.record.Get(fields::macAddr));
  for (auto it = first; it != last; ++it) {
    // Settings show in the listed rows; a restart and a dispute in the answers.
    if (IsRestart() || m_sent.Disputed(it->second)) Check(it->second);
  }
}

void CommandMarks::OnRowListed(const CameraRow& row) {
  const auto [first, last] = m_byMac.equal_range(row.packet.Get(fields::macAddr));
  for (auto it = first; it != last; ++it) {
    Check(it->second);
    ShowMark(it->second);
  }
}

void CommandMarks::Check(std::size_t i) {
  if (m_marks[i] == CommandMark::kDisputed) return;
  // Whatever it showed before, a camera another address answered for while
  // the command was followed is disputed. Once the marks are final, the
  // outcome stays with the camera it was measured on: a clone that turns up
  // later at another address takes nothing from it.
  if (m_stage != Stage::kFinal && m_sent.Disputed(i)) {
    SetMark(i, CommandMark::kDisputed);
  } else {
    // Until the burst has ended the rows show the cameras as they were before.
    if (m_stage != Stage::kFollowing && m_stage != Stage::kFinal) return;
    if (Passed(m_marks[i]) || !m_sent.checks[i](m_table)) return;
    SetMark(i, IsRestart() ? CommandMark::kRestarted : CommandMark::kApplied);
  }
  ShowMark(i);
  if (m_stage == Stage::kFollowing && AllPassed()) {
    Finish();
  } else if (m_stage == Stage::kFinal) {
    events.finished.Emit();  // a camera that was late: the summary changes
  }
}

// A disputed camera counts as done: with two applied and one disputed, the command finishes
// without waiting for the scan's end.
bool CommandMarks::AllPassed() const { return std::all_of(m_marks.begin(), m_marks.end(), Settled); }

void CommandMarks::Finish() {
  StopWaiting();
  m_stage = Stage::kFinal;
  for (std::size_t i = 0; i < m_marks.size(); ++i) {
    if (Settled(m_marks[i])) continue;
    if (m_sent.Disputed(i)) {
      SetMark(i, CommandMark::kDisputed);
    } else if (m_sent.checks[i](m_table)) {
      SetMark(i, IsRestart() ? CommandMark::kRestarted : CommandMark::kApplied);
    } else {
      SetMark(i, IsRestart() ? CommandMark::kNotBack : CommandMark::kNotApplied);
    }
    ShowMark(i);
  }
  events.finished.Emit();
}

std::vector<MacBytes> CommandMarks::MacsOf(std::size_t i) const {
  std::vector<MacBytes> macs{m_sent.cameras[i]};
  if (i < m_sent.answersAs.size() && m_sent.answersAs[i] != m_sent.cameras[i]) macs.push_back(m_sent.answersAs[i]);
  return macs;
}

void CommandMarks::SetMark(std::size_t i, CommandMark mark) {
  m_marks[i] = mark;
  // Where the camera's own answers came from: the addresses the command lets
  // it answer from, of those that answered since it went out.
  std::vector<Ipv4Octets>& measured = m_measuredAt[i];
  measured.clear();
  if (!m_sent.witness) return;
  for (const Ipv4Octets& address : m_sent.AnsweredFrom(i)) {
    for (const MacBytes& mac : MacsOf(i)) {
      if (m_sent.witness->Follows(mac) && m_sent.witness->Allows(mac, address)) {
        measured.push_back(address);
        break;
      }
    }
  }
}

bool CommandMarks::RowOfCamera(std::size_t i, const CameraRow& row) const {
  // Which addresses spoke for a disputed camera is for the operator to see on each of them.
  if (m_marks[i] == CommandMark::kDisputed) return true;
  const Ipv4Octets& source = CurrentOrigin(row).source;
  const std::vector<Ipv4Octets>& measured = m_measuredAt[i];
  if (!measured.empty()) {
    return std::find(measured.begin(), measured.end(), source) != measured.end() ||
           std::find(measured.begin(), measured.end(), row.origin.source) != measured.end();
  }
  return !m_sent.witness || m_sent.witness->Allows(row.packet.Get(fields::macAddr), source);
}

void CommandMarks::ShowMark(std::size_t i) {
  std::string text(MarkText(m_marks[i]));
  // Which addresses spoke for the camera, so the operator can go and look.
  if (m_marks[i] == CommandMark::kDisputed) text += ": " + AddressList(m_sent.AnsweredFrom(i));
  for (const MacBytes& mac : MacsOf(i)) {
    for (int row : m_table.RowsWithMac(mac)) {
      if (!RowOfCamera(i, m_table.Row(row))) continue;
      if (m_table.Row(row).texts[COL_LAST_COMMAND] != text) m_table.SetText(row, COL_LAST_COMMAND, text);
    }
  }
}

std::vector<std::pair<MacBytes, CommandMark>> CommandMarks::Marks() const {
  std::vector<std::pair<MacBytes, CommandMark>> marks;
  for (std::size_t i = 0; i < m_marks.size(); ++i) marks.emplace_back(m_sent.cameras[i], m_marks[i]);
  return marks;
}

std::vector<CommandMove> CommandMarks::Moves() const {
  std::vector<CommandMove> moves;
  if (m_command != MarkedCommand::kIpChange && m_command != MarkedCommand::kPlan) return moves;
  for (std::size_t i = 0; i < m_marks.size(); ++i) {
    if (m_marks[i] != CommandMark::kApplied || m_sourcesBefore[i].size() != 1) continue;
    const Ipv4Octets from = m_sourcesBefore[i].front();
    std::vector<Ipv4Octets> now;
    for (const Ipv4Octets& address : m_measuredAt[i]) {
      if (address != from) now.push_back(address);
    }
    if (now.size() != 1 || from == Ipv4Octets{} || now.front() == Ipv4Octets{}) continue;
    moves.push_back({m_sent.cameras[i], from, now.front()});
  }
  return moves;
}

std::string CommandMarks::Summary() const {
  if (m_stage != Stage::kFinal) return {};
  std::vector<std::pair<long, std::string_view>> counts;
  // kWaiting is left out because Finish leaves no camera in it.
  for (CommandMark mark : std::array{CommandMark::kApplied, CommandMark::kRestarted, CommandMark::kNotApplied,
                                     CommandMark::kNotBack, CommandMark::kDisputed}) {
    counts.emplace_back(std::count(m_marks.begin(), m_marks.end(), mark), MarkText(mark));
  }
  return CommandSummary(ToString(m_command), counts);
}

}  // namespace norvane

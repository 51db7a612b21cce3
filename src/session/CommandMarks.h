// What became of the window's last command, camera by camera. Cameras never
// confirm a settings command and a restart shows only in later answers, so the
// window keeps the command's checks (the same that norvane-cli verifies by)
// and marks each camera as the scans after it list the camera again: "applied"
// or "restarted" as soon as its check passes, "not applied" or "not back" for
// those that have not passed when the scan after a settings burst ends, or,
// after a restart, once the cameras had time to come back. The marks stay until
// the next command and show in the table's "Last command" column, wherever
// sorting and new scans put the camera's row. A mark belongs to the camera it
// was measured on: its MAC address and the addresses it answered from then. A
// clone that answers with the MAC address from another address later takes
// none of it, and once the marks are final its answers change none; only a
// disputed mark shows on every row answering with the MAC address, for the
// operator to go and look.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Signal.h"
#include "commands/CommandBursts.h"
#include "discovery/CameraTable.h"
#include "ports/EventLoop.h"
#include "session/CameraOperations.h"

namespace norvane {

// The window's commands whose outcome is marked.
// kPlan: an addressing plan, each camera its own settings.
enum class MarkedCommand { kIpChange, kDhcp, kAutoIp, kMacChange, kReboot, kFactory, kPlan };
std::string_view ToString(MarkedCommand command);  // "IP change"

enum class CommandMark { kWaiting, kApplied, kNotApplied, kRestarted, kNotBack, kDisputed };
// The column's text: "" while waiting, "applied", "not applied", "restarted",
// "not back", "disputed" (another address answered for the camera meanwhile).
std::string_view MarkText(CommandMark mark);

// A camera that the marked command gave another address, seen answering from it.
struct CommandMove {
  MacBytes mac;
  Ipv4Octets from, to;  // where it answered before the command, and after it
};

class CommandMarks {
 public:
  // Gives restarting cameras `restartWait` to answer again.
  CommandMarks(EventLoop& loop, CameraTable& table, std::chrono::milliseconds restartWait = kDefaultVerifyTime);
  ~CommandMarks();
  CommandMarks(const CommandMarks&) = delete;
  CommandMarks& operator=(const CommandMarks&) = delete;

  // A command to the cameras of `sent` has gone out: the old marks go. A
  // settings command is judged by the scan that follows its burst; a restart
  // by the scans that follow it, searching again until `restartWait` has passed.
  void Begin(MarkedCommand command, SentCommand sent);
  // A command without marks (a firmware update): the old marks go.
  void Clear();
  bool IsFinal() const { return m_stage == Stage::kFinal; }
  // No command is marked: none yet, or a firmware update came after the last.
  bool Cleared() const { return m_stage == Stage::kNone; }

  // --- The window hands these on ---
  // A burst has sent its last; the command's own when `bursts` no longer runs it.
  void OnBurstEnded(const CommandBursts& bursts);
  void OnScanStarted();
  void OnScanEnded();
  // The operator stopped the scan: a restart is not searched for again.
  void OnScanStoppedByOperator();
  // A search reply, after the restart watch and the command's witness have seen it.
  void OnReplyReceived(const CameraReply& reply);
  // A scan listed a new row.
  void OnRowListed(const CameraRow& row);
  // Stops the restart wait, when the window goes.
  void Stop();

  // The command marked, and a number that changes with each Begin.
  const SentCommand& Sent() const { return m_sent; }
  int Generation() const { return m_generation; }
  // The mark of each camera the command went to, in the command's order.
  std::vector<std::pair<MacBytes, CommandMark>> Marks() const;
  // Each camera an IP change or an addressing plan gave another address, that
  // took it and answers from there now: one camera that moved, not a camera
  // gone and a new one. Cameras that answered with one MAC address from more
  // than one address before or after it are left out: which went where cannot be told.
  std::vector<CommandMove> Moves() const;
  // Once the marks are final: "IP change: 3 applied, 1 not applied" (its words
  // from ShownPhrases, so in the window's language); else empty.
  std::string Summary() const;

  // Starts a new search for cameras not back yet; false when none started.
  std::function<bool()> searchAgain;
  struct Events {
    // The marks have become final, or a late camera changed final marks (the
    // status line shows their summary).
    Signal<> finished;
  };
  Events events;

 private:
  enum class Stage { kNone, kSending, kFollowing, kFinal };

  bool IsRestart() const { return m_command == MarkedCommand::kReboot || m_command == MarkedCommand::kFactory; }
  // Checks camera `i` again, if it has not passed yet, and marks it when it has.
  void Check(std::size_t i);
  bool AllPassed() const;
  // Those that have not passed get "not applied" or "not back".
  void Finish();
  // Gives camera `i` its mark, and notes where it was measured.
  void SetMark(std::size_t i, CommandMark mark);
  // Writes camera `i`'s mark into the rows of the camera: those answering with
  // one of its MAC addresses from where it was measured (every such row for a
  // disputed mark).
  void ShowMark(std::size_t i);
  // Whether `row` is one of camera `i`'s.
  bool RowOfCamera(std::size_t i, const CameraRow& row) const;
  // Both MAC addresses of camera `i` (one, unless a MAC change).
  std::vector<MacBytes> MacsOf(std::size_t i) const;
  void StopWaiting();
  void OnWaitOver();

  EventLoop& m_loop;
  CameraTable& m_table;
  std::chrono::milliseconds m_restartWait;

  MarkedCommand m_command = MarkedCommand::kIpChange;
  Stage m_stage = Stage::kNone;
  int m_generation = 0;
  SentCommand m_sent;
  std::vector<CommandMark> m_marks;  // one per camera of m_sent
  // One per camera: the addresses its own answers came from when its mark
  // was set; none yet: wherever the command lets it answer from.
  std::vector<std::vector<Ipv4Octets>> m_measuredAt;
  // One per camera: the addresses it answered from when the command went out.
  std::vector<std::vector<Ipv4Octets>> m_sourcesBefore;
  std::multimap<MacBytes, std::size_t> m_byMac;  // both MAC addresses of each camera -> its index
  EventLoop::TimerHandle m_waitTimer = 0;
  bool m_waitOver = false;        // a restart: no more searching again
  bool m_scanRunning = false;     // between a scan's start and its end
  bool m_searchingAgain = false;  // inside searchAgain: the end of a start that failed is not for us
  std::shared_ptr<int> m_alive = std::make_shared<int>(0);  // queued work finds the marks gone through this
};

}  // namespace norvane

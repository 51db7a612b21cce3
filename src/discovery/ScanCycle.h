// One scan: SCAN_TICKS searches at 300 ms intervals, then one more second for
// stragglers before the reply socket closes. Owns the two timers, the progress
// bar, adding and refreshing rows (one per camera: its MAC address plus the
// address it answers from), the OPC_LISTED echo and the row caps.
//
// Each reply is judged on arrival: whether it answers a search of this run
// (SearchLedger). A record that answers none is still listed, flagged, in a
// room of its own, so a flood of them can never crowd out the cameras that
// answer; it gets no echo and counts for nothing that is acted on. A camera's
// answer from a second address is held back until it is clear whether the
// camera moved there (its old address falls silent) or a second camera shares
// its MAC address (both go on answering): a moved camera keeps its one row, a
// clone is listed as a row of its own.
//
// An address that answers with more MAC addresses than cameras do is a
// flooding source (FloodingSources): from the record that shows it, its
// records answer nothing, its rows make way but for a few, and the scan
// tells it once, with how many MAC addresses it answered for.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "base/Result.h"
#include "base/Signal.h"
#include "discovery/CameraTable.h"
#include "discovery/CameraTransport.h"
#include "discovery/FloodingSources.h"
#include "discovery/SearchLedger.h"
#include "ports/EventLoop.h"

namespace norvane {

inline constexpr int SCAN_TICKS = 50;              // search requests per scan; the progress bar's range
inline constexpr int kMaxCameraRows = 20'000;      // rows of cameras that answered a search, at most
inline constexpr int kMaxUnansweredRows = 20'000;  // rows of records that answered none, at most
// Searches in a row a camera's old address must leave unanswered, once a new
// address answers with its MAC address, for the camera to count as moved: as
// many as a restart must leave unanswered to be seen (0.9 s of searches).
inline constexpr long kMoveSilentSearches = 3;
// How long a scan that is told to end may take: its closing second, with room.
inline constexpr std::chrono::milliseconds kScanClosingGrace{5000};

// Where a scan is: searching (a search every 300 ms), closing (the second it
// keeps listening after its last search), or idle.
enum class ScanPhase { kIdle, kSearching, kClosing };

// How often a scan searches, and how long it listens after its last search.
struct ScanPeriods {
  std::chrono::milliseconds search{300};
  std::chrono::milliseconds closing{1000};
  // The first search as the scan starts, not a period later: a script's
  // scan hears the cameras at once, and even one shorter than a period
  // searches. The window's scan keeps its first search on its first tick.
  bool searchAtStart = false;
};

// What a scan does with the table.
enum class TableUse {
  kEmptyFirst,  // the table is emptied and filled anew: every scan the operator starts
  kRefresh,     // listed rows take newer answers and stay when silent (while a batch follows its cameras)
  kLeaveAlone,  // nothing is listed or changed: the answers only reach those who follow them
};

class ScanCycle {
 public:
  // What the scan tells whoever follows it.
  struct Events {
    Signal<> started;                 // receiving; the table is ready
    Signal<bool> ended;               // the receive side has closed; whether a reply was seen
    Signal<ScanPhase> phaseChanged;   // searching, closing, idle
    Signal<int> progressChanged;      // searches sent in this scan, 0 to SCAN_TICKS
    Signal<const Error&> failed;      // a search or an echo could not be sent
    Signal<const CameraRow&> listed;  // a new row, after it was added: its record and where it answered from
    // Every valid search reply, repeats included, judged: whether it answers a search of this run.
    Signal<const CameraReply&> replyReceived;
  };

  ScanCycle(EventLoop& loop, CameraTransport& transport, CameraTable& table, std::function<std::uint32_t()> tickCount);
  ScanCycle(const ScanCycle&) = delete;
  ScanCycle& operator=(const ScanCycle&) = delete;

  // Starts a scan that uses the table as `use` says. A scan that cannot start
  // ends at once, as any scan ends, and its error is returned.
  Status Start(TableUse use);
  // The same: keep and refresh the rows (`keepTable`), or empty the table first.
  Status Start(bool keepTable) { return Start(keepTable ? TableUse::kRefresh : TableUse::kEmptyFirst); }
  // Stops sending searches; replies are still taken until TIMER_SCAN_STOP
  // fires, the closing period after (or `closing` after, when given).
  void Stop();
  void Stop(std::chrono::milliseconds closing);
  // Closes the receive side: the scan is over.
  void Finish();
  // Ends everything at once, when the window goes.
  void Close();
  // The periods of the scans that start from now on. An operator's scans keep
  // the defaults; a test of whole scans against real cameras may quicken them.
  void SetPeriods(ScanPeriods periods) { m_periods = periods; }
  const ScanPeriods& Periods() const { return m_periods; }

  // One tick of the scan's timers (TIMER_SCAN or TIMER_SCAN_STOP); false for another id.
  bool OnTimer(int id);
  void OnCameraReply(CameraReply reply);
  // Whether a reply is listed as a new row; sends the listed echo when it is.
  // A camera is its MAC address with the address its reply came from.
  // `reply.answered` says whether it answers a search of this run.
  bool CheckReply(CameraReply& reply);
  void AddCameraRow(const CameraReply& reply);
  // A listed camera's newer reply, during a scan that keeps the table.
  void RefreshCameraRow(int index, const CameraReply& reply);
  bool KillScanTimer();

  bool IsScanning() const { return m_transport.IsScanning(); }
  ScanPhase Phase() const { return m_phase; }
  // What the running (or last) scan does with the table.
  TableUse Use() const { return m_use; }
  bool ReplySeen() const { return m_transport.ReplySeen(); }
  // Search requests sent in the running scan, 0 to SCAN_TICKS.
  int Progress() const { return m_progress; }
  // New cameras not listed because the table was full, since the program started.
  long CamerasDropped() const { return m_camerasDropped; }
  // Records that answered no search and were not listed because their room
  // was full, since the program started.
  long UnansweredDropped() const { return m_unansweredDropped; }
  // Search requests sent since the program started, over every scan: a count
  // that tells how many searches a camera left unanswered between two replies.
  long SearchesSent() const { return m_searchesSent; }
  // The addresses that answered for more MAC addresses than cameras do, in
  // the running (or last) scan.
  std::vector<FloodingSource> Floods() const { return m_floods.Floods(); }

  Events events;

 private:
  void SetProgress(int position);
  void SetPhase(ScanPhase phase);
  void Report(const Status& status);
  void SendListedEchoes();
  // A reply from where a row's camera answers already.
  void OnRepeat(int index, const CameraReply& reply);
  // An answer with the MAC address of `rows` from another address: followed
  // as the move of a row's camera (true), or to be listed as a clone.
  bool FollowOtherAddress(const std::vector<int>& rows, const CameraReply& reply);
  // The other address of row `index` answered alongside its own: a clone, listed.
  void ListClone(int index);
  // Whether the room for a new row of this kind is full (counted when it is).
  bool RoomFull(bool answered);
  // `source` has just begun to flood: its rows answer nothing now, all but a
  // few make way, and no camera is followed to it.
  void HoldFloodingSource(const Ipv4Octets& source);
  // Queues the listed echo of a new row when the table already has rows.
  void EchoIfJoining(CameraReply& reply);

  EventLoop& m_loop;
  CameraTransport& m_transport;
  CameraTable& m_table;
  std::function<std::uint32_t()> m_tickCount;

  int m_progress = 0;
  long m_camerasDropped = 0;
  long m_unansweredDropped = 0;
  long m_searchesSent = 0;
  SearchLedger m_ledger;
  FloodingSources m_floods;
  EventLoop::TimerHandle m_scanTimer = 0;
  EventLoop::TimerHandle m_stopTimer = 0;
  TableUse m_use = TableUse::kEmptyFirst;
  ScanPhase m_phase = ScanPhase::kIdle;
  ScanPeriods m_periods;
  // Newly listed cameras' own replies, sent back together once the replies
  // handed over at once have been listed: one system call, not one each.
  std::vector<CameraPacket> m_listedEchoes;
  bool m_inBatch = false;
};

}  // namespace norvane

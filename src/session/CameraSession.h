// A camera session without a window: the camera table, the scan, the list
// operations, the settings bursts, the update batch and the rollout, the
// marks of the last command and the scan's bookkeeping, wired to each other.
// The window's presenter and norvane-cli each own one and follow it through
// its events, which any number of listeners can follow; neither reaches past
// it to wire the owners together.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/Signal.h"
#include "commands/CommandBursts.h"
#include "commands/ListOperations.h"
#include "discovery/CameraTable.h"
#include "discovery/CameraTransport.h"
#include "discovery/ScanCycle.h"
#include "discovery/StatusLine.h"
#include "ports/EventLoop.h"
#include "session/CameraOperations.h"
#include "session/CommandMarks.h"
#include "session/Rollout.h"
#include "session/ScanControl.h"
#include "update/UpdateBackend.h"
#include "update/UpdateBatch.h"

namespace norvane {

// Milliseconds since some fixed moment; wraps like a 32-bit tick count.
std::uint32_t GetTickCount();

class CameraSession {
 public:
  struct Ports {
    EventLoop& loop;
    CameraTransport& transport;
    UpdateBackend& updates;
    std::function<std::uint32_t()> tickCount = GetTickCount;
    // Opens a camera's web page; nothing without a desktop.
    ListOperations::UrlOpener openUrl = nullptr;
  };
  explicit CameraSession(Ports ports);
  ~CameraSession();
  CameraSession(const CameraSession&) = delete;
  CameraSession& operator=(const CameraSession&) = delete;

  // Opens the send socket; nothing is sent before.
  [[nodiscard]] Status Open();
  // Ends everything: the receive side first when a scan runs, then the
  // updates, the bursts and the waits. Nothing runs afterwards.
  void Close();

  // --- Scans ---

  // The START SCAN command's scan (the table emptied first, or refreshed
  // while a batch runs), after ending the proof's own search. Its failure is
  // also told as an event.
  Status StartScan();
  // Stops a running scan: it listens one more second.
  void StopScan();
  // The operator stopped the scan: a restart's marks and the proof search no more on their own.
  void StopScanByOperator();
  // A scan that takes the table runs (the proof's own searches aside).
  bool IsScanning() const { return m_scans.Scanning(); }
  bool IsUpdating() const { return m_batch.IsRunning(); }
  // What the last scan found besides its rows, for a status line.
  const ScanReport& LastScan() const { return m_lastScan; }
  // Set by the front end: the interfaces a scan searches on (read as it
  // starts), and why a scan found nobody or could not start (asked once its
  // receive side has closed). Either may be empty.
  std::function<std::vector<SearchedInterface>()> searchedInterfaces;
  std::function<ScanDiagnosis(bool replySeen, const Status& started)> diagnoseScan;
  // Reads the interfaces searched on again (another interface was chosen).
  void InterfacesChanged();

  // --- The owners, for front ends and tests that look closer ---

  CameraTable& Table() { return m_table; }
  const CameraTable& Table() const { return m_table; }
  ScanCycle& Scan() { return m_scan; }
  const ScanCycle& Scan() const { return m_scan; }
  ListOperations& ListOps() { return m_listOps; }
  CommandBursts& Bursts() { return m_bursts; }
  const CommandBursts& Bursts() const { return m_bursts; }
  const UpdateBatch& Batch() const { return m_batch; }
  UpdateBatch& Batch() { return m_batch; }
  CameraOperations& Operations() { return m_operations; }
  const CameraOperations& Operations() const { return m_operations; }
  Rollout& Rollouts() { return m_rollout; }
  const Rollout& Rollouts() const { return m_rollout; }
  CommandMarks& Marks() { return m_marks; }
  const CommandMarks& Marks() const { return m_marks; }

  // What happens, for any number of listeners.
  struct Events {
    Signal<> scanStarted;         // a scan that takes the table started (the proof's own searches are not told)
    Signal<ScanPhase> scanPhase;  // that scan is searching, closing, or over
    Signal<int> scanProgress;     // searches it has sent
    Signal<bool> scanEnded;       // it has closed; whether a reply was seen
    Signal<const CameraPacket&> rowListed;     // a new row
    Signal<const CameraReply&> replyReceived;  // every valid reply of any scan, judged
    Signal<const Error&> failed;               // something could not be sent or started
    Signal<> commandSettled;                   // the last command's marks became final, or changed after
    // A camera's outcome of a settings or restart command (camera `index` of
    // it), told once: when the window's marks first become final, or as a
    // script's verification judges it. Told before commandSettled and before
    // Verify returns, so that its record is written before the outcome is shown.
    Signal<const SentCommand&, std::size_t, const CameraOutcome&> commandJudged;
    Signal<const CameraPacket&, const UpdateProgressMsg&> updateProgress;  // a batch camera's progress
    Signal<const MacBytes&, const std::string&> cameraUpdated;             // a camera's proof settled: its UPDATE text
    Signal<> batchEnded;                                                   // the last camera of a batch has ended
    Signal<> rolloutEnded;  // the batch has ended and no proof waits any more
    Signal<> changed;       // something a status line shows may have changed
  };
  Events events;

 private:
  void Wire();
  void NoteScanEnd(bool replySeen, const Status& started);
  bool Background() const { return m_scan.Use() == TableUse::kLeaveAlone; }
  void CheckRolloutEnded();
  // Tells each camera's final mark as commandJudged, once per marked command.
  void JudgeMarks();

  CameraTransport& m_transport;
  CameraTable m_table;
  ScanCycle m_scan;
  ListOperations m_listOps;
  CommandBursts m_bursts;
  UpdateBatch m_batch;
  ScanControl m_scans;
  Rollout m_rollout;
  CameraOperations m_operations;
  CommandMarks m_marks;
  ScanReport m_lastScan;
  long m_droppedBeforeScan = 0;            // ScanCycle::CamerasDropped() when the last scan started
  long m_unansweredDroppedBeforeScan = 0;  // ScanCycle::UnansweredDropped() then
  int m_judgedMarks = 0;                   // the marks' generation last told as commandJudged
  bool m_rolloutRunning = false;           // between a batch's start and the last proof's end
  bool m_closed = false;
  Connections m_connections;
};

}  // namespace norvane

// The main window's presenter, as the window's handlers see it: start and end,
// the command buttons, the table's mouse actions and timers. A CameraSession
// does the work and tells what happens; this class asks the operator (its
// dialogs), hands the answers to the session, and turns the session's events
// into the states and texts of the window's controls. It is the only place
// that knows control ids. It owns no window; it drives one through the
// MainView port and runs on the user-interface thread of an EventLoop.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Signal.h"
#include "commands/CommandConfirmations.h"
#include "commands/ListOperations.h"
#include "dialogs/NotifyDlg.h"
#include "dialogs/SelectDlg.h"
#include "discovery/CameraListing.h"
#include "discovery/CameraTable.h"
#include "discovery/CameraTransport.h"
#include "discovery/ColumnSorting.h"
#include "discovery/ScanCycle.h"
#include "discovery/ScanDiagnosis.h"
#include "discovery/StatusLine.h"
#include "inventory/AuditRecorder.h"
#include "inventory/InventoryKeeper.h"
#include "inventory/ScanMarks.h"
#include "net/FileSaver.h"
#include "ports/DesktopServices.h"
#include "ports/EventLoop.h"
#include "ports/MainView.h"
#include "ports/MessagePresenter.h"
#include "ports/ModalDialogs.h"
#include "res/ControlIds.h"
#include "session/CameraSession.h"
#include "update/UpdateBackend.h"

namespace norvane {

class CNorvaneDlg {
 public:
  struct Ports {
    EventLoop& loop;
    CameraTransport& transport;
    MainView& view;
    MessagePresenter& messages;
    ModalDialogs& dialogs;
    DesktopServices& desktop;
    UpdateBackend& updates;
    std::function<std::uint32_t()> tickCount = GetTickCount;
  };

  explicit CNorvaneDlg(Ports ports);
  ~CNorvaneDlg();
  CNorvaneDlg(const CNorvaneDlg&) = delete;
  CNorvaneDlg& operator=(const CNorvaneDlg&) = delete;

  // Window start: labels, progress range, send socket, buttons off. False (after
  // the operator was told) when the send socket could not be opened; the rest of
  // the set-up is then skipped.
  bool OnInitDialog();
  // Window end: stops the receive side first when a scan runs, then the
  // updates, the bursts and the timers.
  void OnDestroy();

  // Switches the command button group. It comes on only if something answered
  // since the latest scan began and no update batch is running; false when it stayed off.
  bool EnableCommandButtons(bool enable);
  // Admin mode shows the MAC button and names the mode in the mode label.
  void SetAdminMode(bool on);
  bool IsAdminMode() const { return m_adminMode; }

  // Command buttons and the camera table's mouse actions.
  void OnCommandButton(int id);
  void OnTableDoubleClick();
  void OnTableRightClick();
  void OnTimer(int id);

  // Runs `op` on the selection through ListOperations; false when nothing is selected.
  bool RunListOp(ListOp op);
  // Sends the IP change once to each selected camera; false without a datagram to send.
  bool SendIpChange(int count, bool continuous, const CameraPacket* packet);

  // The scan cycle.
  void StartScan();
  void StopScan();
  void FinishScan();
  void OnCameraReply(CameraReply reply);
  // A reply whose origin is not known (it is listed by its MAC address alone).
  void OnCameraReply(CameraPacket record);
  void AddCameraRow(const CameraPacket& record);
  // Sorting by a clicked column title.
  void OnColumnClick(int column);

  // The table's contents for other programs, at any time, a scan or an
  // update running or not. The selected rows (a hidden row is never
  // selected) as tab-separated text with a title line, for a spreadsheet.
  std::string SelectedRowsText() const;
  // The selected cameras' IP addresses, one a line.
  std::string SelectedAddressesText() const;
  // Copies those to the clipboard; nothing when no row is selected.
  void CopySelectedRows();
  void CopySelectedAddresses();
  // Asks where to, then saves every row shown, or the selected ones, as CSV
  // or JSON with the fields of the command line's scan, whole or not at all.
  // The operator is told when the file could not be written.
  void ExportRows();
  // Saves as `choice` says, without holding the window up: the rows are
  // written out a few hundred at a time, the file on a thread of its own;
  // `done` runs once it is saved or could not be (the error names the file
  // and the system's reason; kBusy while another save is under way). The rows
  // are those shown (or selected) now; a row deleted meanwhile is left out.
  void ExportRows(const ExportChoice& choice, std::function<void(const Status&)> done);
  // From the start of a save until its `done` has run.
  bool IsSaving() const { return m_tableSave != nullptr || m_saver.Saving(); }

  // The firmware update.
  void OnBrowseUpdateFile();
  // Asks the operator, then starts a batch for the selected rows; false when
  // refused (a batch runs, nothing selected) or declined.
  // `retry`: one more attempt of the last rollout, which keeps its report.
  bool StartUpdate(bool retry = false);
  // The listed cameras of the last rollout that ended "Fail" or "Skipped", as a new batch.
  bool CanRetryFailed() const;
  bool RetryFailed();

  // "Apply plan...": asks for an addressing plan file, reads it and checks it
  // against the cameras listed now (no new search), shows its changes and
  // findings in one confirmation and, on Yes, sends the listed cameras their
  // planned settings in one burst; the scan after it marks their rows, as
  // after an IP change. A plan that cannot be read or used is told, and
  // nothing is sent. False when refused (another command or a batch runs),
  // cancelled, declined, or when nothing was sent.
  bool ApplyPlan();
  void OnUpdateProgress(const UpdateProgressMsg& msg) { m_session.Batch().OnUpdateProgress(msg); }
  bool EndUpdateIfDone() { return m_session.Batch().EndUpdateIfDone(); }

  struct Events {
    // Every search reply, the listed ones and the repeats the table drops:
    // for front ends that follow how a camera answers search after search,
    // which the table's rows do not show.
    Signal<const CameraPacket&> replyReceived;
    // Each progress message of a batch camera, with that camera's record from
    // the batch's start: for front ends that follow cameras, not rows.
    Signal<const CameraPacket&, const UpdateProgressMsg&> updateProgress;
    // The inventory's marks changed: a scan started, or a whole scan was compared.
    Signal<> inventoryMarks;
  };
  Events events;
  // For the status line, set by the front end: the interfaces a scan searches
  // on (read as it starts), and why a scan found nobody or could not start
  // (asked once its receive side has closed). Either may be empty.
  std::function<std::vector<SearchedInterface>()> searchedInterfaces;
  std::function<ScanDiagnosis(bool replySeen, const Status& started)> diagnoseScan;
  // The operator chose another interface to search on: the status line tells it.
  void InterfaceChosen();
  // What the status line last showed of the scan.
  const ScanReport& LastScan() const { return m_session.LastScan(); }

  // The inventory: each whole scan is written to the file at `path` (off
  // this thread) and compared with what it remembers; empty `path`: none. A
  // file that cannot be used is told once in the status line, without marks.
  void UseInventory(const std::string& path);
  // The audit trail: every change made to a camera is appended to the log at
  // `path` as a record of `actor` (via "window"); empty `path`: none. A log
  // that cannot be opened or written is told in the status line.
  void UseAudit(const std::string& path, AuditActor actor = ProcessActor("window"));
  // Why the audit log could not be opened or written; empty when all is well.
  const std::string& AuditProblem() const { return m_auditProblem; }
  // What the last whole scan showed against the scans before it; empty while a scan runs.
  const ScanMarks& InventoryMarks() const { return m_inventoryMarks; }
  // The inventory's words in the status line: the marks' counts, or why the file cannot be used.
  std::string InventoryStatus() const;

  // The session the window presents, and its owners, for front ends and tests that look closer.
  CameraSession& Session() { return m_session; }
  CameraTable& Table() { return m_session.Table(); }
  const CameraTable& Table() const { return m_session.Table(); }
  bool IsScanning() const { return m_session.IsScanning(); }
  bool IsUpdating() const { return m_session.IsUpdating(); }
  bool IsBurstRunning(int timerId) const { return m_session.Bursts().IsRunning(timerId); }
  // Selected rows the last command counted (0 after a declined update).
  int SelectedCount() const { return m_selectedCount; }
  ScanCycle& Scan() { return m_session.Scan(); }
  const ScanCycle& Scan() const { return m_session.Scan(); }
  const ColumnSorting& Sorting() const { return m_sorting; }
  CommandBursts& Bursts() { return m_session.Bursts(); }
  const CommandBursts& Bursts() const { return m_session.Bursts(); }
  const UpdateBatch& Batch() const { return m_session.Batch(); }
  // The operations the window's commands run, for scripts as well.
  CameraOperations& Operations() { return m_session.Operations(); }
  // The firmware rollouts: their checks, proof, retries and report.
  Rollout& Rollouts() { return m_session.Rollouts(); }
  // What became of the last command, camera by camera.
  const CommandMarks& Marks() const { return m_session.Marks(); }

 private:
  void Present();
  void ShowScanPhase(ScanPhase phase);
  void SwitchCommandButtons(bool enable);
  void ShowError(const Error& error);
  void ChangeIp();
  void ChangeMode(SelectMode mode);
  void ConfirmAndRun(NotifyMode mode, ListOp op);
  void ChangeMac();
  // Asks the operator to agree when a selected camera's MAC address is
  // answered by more than one listed camera; true when there is none, or Yes.
  bool ConfirmClones(ClonedCommand command);
  // Asks the operator to agree to what CheckIpChange finds; true when nothing, or Yes.
  bool ConfirmIpChange(const IpChange& change);
  // Asks the operator to agree to what CheckMacChange finds; true when nothing, or Yes.
  bool ConfirmMacChange(const CameraPacket& command);
  void RunContextMenuItem(int item);
  // A scan, an update batch or a settings burst runs: no other command starts.
  bool CommandRunning() const;
  bool NeedsSelection() const { return Table().FirstSelectedCursor() != 0; }
  void UpdateCommand();
  // Shows the status line again once the work queued now has run, so that a
  // burst of new rows makes one new line, not one each.
  void RequestStatusLine();
  void ShowStatusLine();
  void OnScanStartedForInventory();
  // A scan has ended: a whole one that filled the table is written and compared.
  void RecordWholeScan();
  // Reads the next rows of the scan being copied; posts itself until the last, then hands the copy over.
  void CopyScanRows();
  void SetInventoryMarks(ScanMarks marks);
  // Writes out the rows of the save under way for a turn's time; once all
  // are written, hands the text to the saver.
  void SaveTableTurn();
  void SaveTableText();

  EventLoop& m_loop;
  CameraTransport& m_transport;
  MainView& m_view;
  MessagePresenter& m_messages;
  ModalDialogs& m_dialogs;
  DesktopServices& m_desktop;
  CameraSession m_session;
  CameraTable& m_table;  // the session's
  ColumnSorting m_sorting;

  bool m_adminMode = false;
  bool m_destroyed = false;
  int m_selectedCount = 0;
  std::string m_updatePath;   // the path field's text when UPDATE was pressed
  RolloutPlan m_rolloutPlan;  // as the operator left it in the last update confirmation
  bool m_statusLinePending = false;
  bool m_scanAfterBurst = false;  // START SCAN was pressed while a command was still being sent
  StatusLine m_statusLineShown;   // what the view shows now
  std::string m_emptyTableNote;   // what the empty table shows now
  Connections m_connections;
  std::unique_ptr<InventoryKeeper> m_inventory;
  ScanMarks m_inventoryMarks;
  std::string m_inventoryProblem;  // why the file cannot be used, once known
  std::unique_ptr<AuditRecorder> m_audit;
  Connection m_auditFailed;
  std::string m_auditProblem;  // why the last record could not be written
  std::chrono::steady_clock::time_point m_scanStart;
  long m_scansStarted = 0;
  int m_scanSearches = 0;  // the searches the scan has sent
  // A whole scan's cameras, read from the table some hundred rows a turn (a
  // row's texts take microseconds, 20,000 of them would hold the thread up)
  // and handed to the keeper a part at a time.
  struct ScanCopy {
    long scan = 0;                                         // m_scansStarted when it began: a scan started since ends it
    int rows = 0;                                          // the table's rows then: one deleted since ends it
    std::vector<std::pair<MacBytes, Ipv4Octets>> cameras;  // each answered row's MAC address and source
    std::size_t next = 0;
    int handedOver = 0;  // parts the keeper has not yet taken
  };
  std::unique_ptr<ScanCopy> m_scanCopy;
  // The table being saved: its cameras (MAC address and source) as they
  // were listed when the save began, found again by the table's index at each
  // turn, so a sort or a deletion meanwhile loses nothing and mixes nothing.
  struct TableSave {
    ExportChoice choice;
    std::vector<std::pair<MacBytes, Ipv4Octets>> cameras;
    std::size_t next = 0;
    CameraListWriter writer;
    std::string text;
    std::function<void(const Status&)> done;
    bool reserved = false;  // room made for the whole text
  };
  std::unique_ptr<TableSave> m_tableSave;
  // Queued status-line work finds the window gone through this.
  std::shared_ptr<int> m_alive = std::make_shared<int>(0);
  // Last: it waits for a save under way before anything else goes.
  FileSaver m_saver{m_loop};
};

}  // namespace norvane

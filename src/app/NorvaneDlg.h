// The main window's logic: the camera table, the scan cycle, sorting and the
// switching of the command buttons. It owns no window; it drives one through
// the MainView port and runs on the user-interface thread of an EventLoop.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/DesktopServices.h"
#include "app/EventLoop.h"
#include "app/MainView.h"
#include "app/MessagePresenter.h"
#include "app/ModalDialogs.h"
#include "discovery/CameraTable.h"
#include "discovery/CameraTransport.h"
#include "res/ControlIds.h"
#include "update/UpdateBackend.h"

namespace norvane {

inline constexpr int SCAN_TICKS = 50;  // search requests per scan; the progress bar's range
inline constexpr int COMMAND_SEND_COUNT = 5;  // sending ticks of every settings burst
inline constexpr int kMaxCameraRows = 20'000;  // rows a scan lists at most

// Milliseconds since some fixed moment; wraps like a 32-bit tick count.
std::uint32_t GetTickCount();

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

  // Window start: labels, progress range, send socket, buttons off. False when
  // the send socket could not be opened (the rest of the set-up is then skipped).
  bool OnInitDialog();
  // Window end: stops the receive side first when a scan runs, then timers and sockets.
  void OnDestroy();

  // Switches the command button group; enabling needs a reply since the last
  // scan start, and no update batch under way.
  bool EnableCommandButtons(int enable, int group);
  // Admin mode shows the MAC button and names the mode in the mode label.
  void SetAdminMode(bool on);

  // Command buttons and the camera table's mouse actions.
  void OnCommandButton(int id);
  void OnTableDoubleClick();
  void OnTableRightClick();
  void OnTimer(int id);

  // One list operation over the selected rows; false when none is selected.
  bool RunListOp(int code);
  // One pass of set-IP datagrams; false when there is no datagram to send.
  bool SendIpChange(int count, int continuous, const CameraPacket* packet);

  // Scan cycle.
  void StartScan();
  void StopScan();
  void FinishScan();
  void OnCameraReply(CameraPacket record);
  // Told about every search reply, the listed ones and the repeats the table
  // drops, before the table takes it: for front ends that follow how a camera
  // answers search after search, which the table's rows do not show.
  std::function<void(const CameraPacket& reply)> onReplyReceived;
  bool CheckReply(CameraPacket& record);
  void AddCameraRow(const CameraPacket& record);
  // A listed camera's newer reply, during a scan that keeps the table.
  void RefreshCameraRow(int index, const CameraPacket& record);
  bool KillScanTimer();

  // Sorting by a clicked column title.
  void OnColumnClick(int column);

  // Firmware update.
  void OnBrowseUpdateFile();
  bool StartUpdate();
  void OnUpdateProgress(const UpdateProgressMsg& msg);
  bool EndUpdateIfDone();
  int UpdaterCount() const { return static_cast<int>(m_pUpdaters.size()); }
  // Told about each progress message of a batch camera, with that camera's
  // record from the batch's start: for front ends that follow cameras, not rows.
  std::function<void(const CameraPacket& camera, const UpdateProgressMsg& msg)> onUpdateProgress;
  bool SlotHoldsUploader(int slot) const;

  CameraTable& Table() { return m_cameraList; }
  const CameraTable& Table() const { return m_cameraList; }
  bool IsScanning() const { return m_transport.m_bScanning; }
  // New cameras not listed because the table was full, since the program started.
  long CamerasDropped() const { return m_nCamerasDropped; }
  int ScanProgress() const { return m_scanProgress; }

  bool IsBurstRunning(int timerId) const;

  // Members the commands share.
  bool m_bAdminMode = false;
  bool m_bUpdating = false;
  std::string m_strUpdatePath;
  int m_nSelectedCount = 0;
  int m_bContinuousIp = 0;
  // An IP change of several cameras gives each the dialog's gateway, which the
  // operator sees there. A front end that shows no dialog sets this so that each
  // camera keeps the gateway its own record carries instead.
  bool m_bKeepOwnGateways = false;
  // Each settings burst that needs one keeps its own datagram, so neither can
  // send or release the other's.
  std::optional<CameraPacket> m_ipCommandPacket;
  std::optional<CameraPacket> m_macCommandPacket;
  int m_nAutoIpChoice = 0;
  int m_nDhcpChoice = 0;
  int m_nSortColumn = -1;
  bool m_bSortAscending = true;

 private:
  // One camera of an update batch: its upload, and its record as it was when
  // the batch started, which the update-complete command is made of and whose
  // MAC address finds the camera's row. The record outlives the upload.
  struct UpdateSlot {
    bool occupied = false;
    std::unique_ptr<UploadJob> job;
    CameraPacket camera;
    bool completeSent = false;
  };

  struct Burst {
    int timerId;
    EventLoop::TimerHandle handle = 0;
    int ticks = 0;
  };

  void SetScanProgress(int position);
  void EndScanThatCouldNotStart();
  void SwitchCommandButtons(bool enable);

  void ChangeIp();
  void ChangeMode(int mode);
  void ConfirmAndRun(int notifyMode, int listOp);
  void ChangeMac();
  void RunContextMenuItem(int item);
  bool NeedsSelection() const { return m_cameraList.FirstSelectedCursor() != 0; }
  void OpenWebPage(const CameraPacket& record);
  void UpdateCommand();
  // Hands an uploader's message to the user-interface thread, marked with its
  // batch: a message of a batch that has ended is dropped there.
  void PostUpdateProgress(int batch, UpdateProgressMsg msg);
  void ReleaseSlot(int slot);
  void StopUpdates();

  // The burst that runs on `timerId`, or nullptr.
  const Burst* FindBurst(int timerId) const;
  Burst* FindBurst(int timerId) { return const_cast<Burst*>(std::as_const(*this).FindBurst(timerId)); }
  void StartBurst(Burst& burst);
  void StopBurst(Burst& burst);
  void OnBurstTick(Burst& burst);
  void EndBurst(Burst& burst);

  EventLoop& m_loop;
  CameraTransport& m_transport;
  MainView& m_view;
  MessagePresenter& m_messages;
  ModalDialogs& m_dialogs;
  DesktopServices& m_desktop;
  UpdateBackend& m_updates;
  std::function<std::uint32_t()> m_tickCount;

  CameraTable m_cameraList;
  Burst m_ipChangeBurst{TIMER_IP_CHANGE};
  Burst m_autoIpBurst{TIMER_AUTO_IP};
  Burst m_dhcpBurst{TIMER_DHCP};
  Burst m_macBurst{TIMER_MAC_CHANGE};
  int m_scanProgress = 0;
  long m_nCamerasDropped = 0;
  EventLoop::TimerHandle m_nScanTimer = 0;
  EventLoop::TimerHandle m_nStopTimer = 0;
  bool m_bDestroyed = false;
  bool m_bRefreshingScan = false;  // the running scan keeps the table and refreshes rows
  std::vector<UpdateSlot> m_pUpdaters;
  int m_nBatch = 0;  // counts the batches started
  // Work posted from other threads checks it, so none reaches a window that is gone.
  std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

}  // namespace norvane

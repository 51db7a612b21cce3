// The main window's logic: the camera table, the scan cycle, sorting and the
// switching of the command buttons. It owns no window; it drives one through
// the MainView port and runs on the user-interface thread of an EventLoop.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/EventLoop.h"
#include "app/MainView.h"
#include "app/MessagePresenter.h"
#include "discovery/CameraTable.h"
#include "discovery/CameraTransport.h"

namespace norvane {

inline constexpr int SCAN_TICKS = 50;  // search requests per scan; the progress bar's range

// Milliseconds since some fixed moment; wraps like a 32-bit tick count.
std::uint32_t GetTickCount();

class CNorvaneDlg {
 public:
  struct Ports {
    EventLoop& loop;
    CameraTransport& transport;
    MainView& view;
    MessagePresenter& messages;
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

  // Switches the command button group; enabling needs a reply since the last scan start.
  bool EnableCommandButtons(int enable, int group);
  // Admin mode shows the MAC button and names the mode in the mode label.
  void SetAdminMode(bool on);

  void OnCommandButton(int id);
  void OnTimer(int id);

  // Scan cycle.
  void StartScan();
  void StopScan();
  void FinishScan();
  void OnCameraReply(CameraPacket record);
  bool CheckReply(CameraPacket& record);
  void AddCameraRow(const CameraPacket& record);
  bool KillScanTimer();

  // Sorting by a clicked column title.
  void OnColumnClick(int column);

  CameraTable& Table() { return m_cameraList; }
  const CameraTable& Table() const { return m_cameraList; }
  bool IsScanning() const { return m_transport.m_bScanning; }
  int ScanProgress() const { return m_scanProgress; }

  // Members the later commands share.
  bool m_bAdminMode = false;
  int m_nAutoIpChoice = 0;
  int m_nDhcpChoice = 0;
  int m_nSortColumn = -1;
  bool m_bSortAscending = true;

 private:
  void SetScanProgress(int position);
  void SwitchCommandButtons(bool enable);

  EventLoop& m_loop;
  CameraTransport& m_transport;
  MainView& m_view;
  MessagePresenter& m_messages;
  std::function<std::uint32_t()> m_tickCount;

  CameraTable m_cameraList;
  int m_scanProgress = 0;
  EventLoop::TimerHandle m_nScanTimer = 0;
  EventLoop::TimerHandle m_nStopTimer = 0;
  bool m_bSendSocketOpen = false;
  bool m_bDestroyed = false;
};

}  // namespace norvane

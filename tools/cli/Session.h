// One run of the main window's logic without a window: the same scan, commands
// and updates as the desktop program, driven step by step by the command line.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "HeadlessPorts.h"
#include "app/NorvaneDlg.h"
#include "app/PollEventLoop.h"
#include "discovery/UdpCameraTransport.h"
#include "update/SocketUpdateBackend.h"

namespace norvane::cli {

class Session {
 public:
  Session(const NetworkSettings& settings, const UpdateTimeouts& timeouts, bool verbose);
  ~Session();

  // Opens the send socket; false (after the message) when it cannot.
  bool Start();

  // Scans until `done` holds, the scan's own end, or `limit`, whichever comes
  // first; returns once the receive side has closed. False when no scan could start.
  bool Scan(std::chrono::milliseconds limit, const std::function<bool()>& done);
  // Lets a scan that a command started run until `done` or `limit`, then ends it.
  void FinishRunningScan(std::chrono::milliseconds limit, const std::function<bool()>& done);
  // Runs the loop until `done` or `limit`; returns `done()`.
  bool RunUntil(std::chrono::milliseconds limit, const std::function<bool()>& done);

  // The listed row of a camera, or nullptr.
  const CameraRow* Find(const MacBytes& mac) const;
  // Selects exactly these cameras and puts their rows first, in this order, so
  // that "consecutive" follows the order the operator named them in.
  void SelectInOrder(const std::vector<MacBytes>& macs);

  CNorvaneDlg& Dialog() { return m_dlg; }
  ScriptedDialogs& Dialogs() { return m_dialogs; }
  HeadlessView& View() { return m_view; }
  CollectedMessages& Messages() { return m_messages; }

 private:
  PollEventLoop m_loop;
  HeadlessView m_view;
  CollectedMessages m_messages;
  ScriptedDialogs m_dialogs;
  NoDesktop m_desktop;
  UdpCameraTransport m_transport;
  SocketUpdateBackend m_updates;
  CNorvaneDlg m_dlg;
};

}  // namespace norvane::cli

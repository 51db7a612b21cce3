// The command-line tool's core: the same scan, commands and updates as the
// desktop program, over the real sockets, without a window. The tool drives it
// through the camera operations only.
#pragma once

#include <memory>

#include "TerminalText.h"
#include "app/NorvaneDlg.h"
#include "discovery/UdpCameraTransport.h"
#include "net/PollEventLoop.h"
#include "ports/NullPorts.h"
#include "ports/StderrMessagePresenter.h"
#include "update/SocketUpdateBackend.h"

namespace norvane::cli {

class Session {
 public:
  // `verbose`: the uploader traces every step on standard error (escaped for
  // display on a terminal: a trace quotes the camera's answers).
  Session(const NetworkSettings& settings, const UpdateTimeouts& timeouts, bool verbose);
  ~Session();

  // Opens the send socket; false (after saying why) when it cannot.
  bool Start();

  CameraOperations& Operations() { return m_dlg.Operations(); }

 private:
  PollEventLoop m_loop;
  NullView m_view;
  StderrMessagePresenter m_messages{"norvane-cli", StderrIsTerminal()};
  NoDialogs m_dialogs;
  NoDesktop m_desktop;
  UdpCameraTransport m_transport;
  SocketUpdateBackend m_updates;
  CNorvaneDlg m_dlg;
};

}  // namespace norvane::cli

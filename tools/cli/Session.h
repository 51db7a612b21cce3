// The command-line tool's camera session: the same scan, commands, updates
// and checks as the desktop program, over the real sockets, without a window.
// What the session reports as failed is told on standard error.
#pragma once

#include "base/Signal.h"
#include "discovery/UdpCameraTransport.h"
#include "net/PollEventLoop.h"
#include "session/CameraSession.h"
#include "update/SocketUpdateBackend.h"

namespace norvane::cli {

class Session {
 public:
  // `verbose`: the uploader traces every step on standard error (escaped for
  // display on a terminal: a trace quotes the camera's answers).
  Session(const NetworkSettings& settings, const UpdateTimeouts& timeouts, bool verbose);

  // Opens the send socket; false (after saying why) when it cannot.
  bool Start();

  CameraSession& Cameras() { return m_session; }
  PollEventLoop& Loop() { return m_loop; }

 private:
  PollEventLoop m_loop;
  UdpCameraTransport m_transport;
  SocketUpdateBackend m_updates;
  CameraSession m_session;
  Connections m_connections;
};

}  // namespace norvane::cli

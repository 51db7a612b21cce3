// The datagram link between the main window and the cameras: one send socket for
// every datagram, and while a scan runs a receive socket with its thread, which
// hands each record of an accepted length to the user-interface thread.
#pragma once

#include <atomic>
#include <functional>
#include <vector>

#include "discovery/CameraPacket.h"

namespace norvane {

class CameraTransport {
 public:
  using ReplyBatch = std::vector<CameraPacket>;
  // Runs on the user-interface thread with records in their order of arrival.
  using ReplyHandler = std::function<void(ReplyBatch)>;

  virtual ~CameraTransport() = default;

  // Makes the send socket ready; false (after the operator was told) when it is not.
  virtual bool OpenSendSocket() = 0;
  // Sends the 235 bytes unchanged to the camera group, once from every local address.
  virtual void SendPacket(const CameraPacket& record) = 0;
  // Binds the reply port; false (after the operator was told) when it cannot.
  virtual bool OpenReceiveSocket() = 0;
  // Starts receiving; m_bScanning must already be set. False (after the
  // operator was told, with m_bScanning cleared) when no thread could start.
  virtual bool StartReceiveThread(ReplyHandler onReplies) = 0;
  // Clears m_bScanning, ends the receive side and returns once its thread has ended.
  virtual void StopReceive() = 0;

  // Shared with the receive thread.
  std::atomic<bool> m_bScanning{false};
  // Set whenever a datagram of an accepted length is handed over; the scan clears it.
  std::atomic<int> m_bReplySeen{0};
};

}  // namespace norvane

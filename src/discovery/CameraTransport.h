// The datagram link between the main window and the cameras: one send socket for
// every datagram, and while a scan runs a receive socket with its thread, which
// hands each record of an accepted length to the user-interface thread.
#pragma once

#include <atomic>
#include <functional>
#include <span>
#include <vector>

#include "base/Result.h"
#include "discovery/CameraPacket.h"
#include "discovery/CameraReply.h"

namespace norvane {

class CameraTransport {
 public:
  using ReplyBatch = std::vector<CameraReply>;
  // Runs on the user-interface thread with replies in their order of arrival,
  // each with the address it came from and the interface it arrived on.
  using ReplyHandler = std::function<void(ReplyBatch)>;

  virtual ~CameraTransport() = default;

  // Makes the send socket ready.
  virtual Status OpenSendSocket() = 0;
  // Multicasts the record as it is, one copy out of each local address (or of
  // the one chosen), so cameras behind every interface hear it. Fails, sending
  // nothing, when the local addresses cannot be read.
  virtual Status SendPacket(const CameraPacket& record) = 0;
  // Sends each of `records` as SendPacket does, in order; a transport may
  // send them in fewer system calls. The last error, when any.
  virtual Status SendPackets(std::span<const CameraPacket> records) {
    Status outcome;
    for (const CameraPacket& record : records) {
      if (Status sent = SendPacket(record); !sent) outcome = sent;
    }
    return outcome;
  }
  // Binds the reply port.
  virtual Status OpenReceiveSocket() = 0;
  // Starts receiving. On success the transport is scanning and has seen no
  // reply yet; on failure nothing changes.
  virtual Status StartReceiveThread(ReplyHandler onReplies) = 0;
  // Ends the receive side and returns once its thread has ended; the transport
  // is no longer scanning. Whether a reply was seen stays as it was.
  virtual void StopReceive() = 0;

  // Set while receiving; read by the receive thread as well.
  bool IsScanning() const { return m_scanning; }
  // Something of a record's size (235 or 231 bytes) came in since receiving last started, reply or not.
  bool ReplySeen() const { return m_replySeen; }

 protected:
  std::atomic<bool> m_scanning{false};
  std::atomic<bool> m_replySeen{false};
};

}  // namespace norvane

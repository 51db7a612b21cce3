// An in-memory camera link: records every datagram the core sends and delivers
// injected datagrams the way the receive thread does (accepted lengths only,
// through the event loop), so the scan and the commands are tested without sockets.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "discovery/CameraTransport.h"
#include "ports/EventLoop.h"

namespace norvane::testing {

class FakeTransport final : public CameraTransport {
 public:
  explicit FakeTransport(EventLoop& loop) : m_loop(loop) {}

  Status OpenSendSocket() override {
    if (!sendSocketWorks) return MakeError(ErrorCode::kSendSocket, "Send Socket Create Failed!");
    return {};
  }
  Status SendPacket(const CameraPacket& record) override {
    sent.push_back(record);
    if (onSend) onSend(record);
    return {};
  }
  Status OpenReceiveSocket() override {
    if (!receiveSocketWorks) return MakeError(ErrorCode::kReceiveBind, "Recv Socket Binding Failed!");
    receiveSocketOpen = true;
    return {};
  }
  Status StartReceiveThread(ReplyHandler onReplies) override {
    if (!receiveThreadStarts) return MakeError(ErrorCode::kReceiveThread, "Recv Thread Create Failed!");
    m_replySeen = false;
    m_scanning = true;
    m_onReplies = std::move(onReplies);
    return {};
  }
  void StopReceive() override {
    m_scanning = false;
    receiveSocketOpen = false;
    m_onReplies = nullptr;
    ++stops;
  }

  // A datagram arriving on the reply port while the receive side is open.
  // `origin`: where it came from and the interface it arrived on (not known by default).
  void Deliver(std::span<const std::uint8_t> datagram, ReplyOrigin origin = {}) {
    if (!m_onReplies || !m_scanning) return;
    auto record = AcceptDatagram(datagram);
    if (!record) return;
    m_replySeen = true;
    m_loop.Post([handler = m_onReplies, reply = CameraReply{*record, std::move(origin)}] { handler({reply}); });
  }
  void Deliver(const CameraPacket& record, ReplyOrigin origin = {}) {
    Deliver(std::span<const std::uint8_t>(record.bytes), std::move(origin));
  }
  // As if a scan before had (or had not) seen a reply.
  void SetReplySeen(bool seen) { m_replySeen = seen; }

  bool sendSocketWorks = true;
  bool receiveSocketWorks = true;
  bool receiveThreadStarts = true;
  bool receiveSocketOpen = false;
  int stops = 0;
  std::vector<CameraPacket> sent;
  // Plays the cameras' side: told of every datagram as it is sent.
  std::function<void(const CameraPacket&)> onSend;

 private:
  EventLoop& m_loop;
  ReplyHandler m_onReplies;
};

}  // namespace norvane::testing

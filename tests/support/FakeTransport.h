// An in-memory camera link: records every datagram the core sends and delivers
// injected datagrams the way the receive thread does (accepted lengths only,
// through the event loop), so the scan and the commands are tested without sockets.
#pragma once

#include <span>
#include <vector>

#include "app/EventLoop.h"
#include "discovery/CameraTransport.h"

namespace norvane::testing {

class FakeTransport final : public CameraTransport {
 public:
  explicit FakeTransport(EventLoop& loop) : m_loop(loop) {}

  bool OpenSendSocket() override { return sendSocketWorks; }
  void SendPacket(const CameraPacket& record) override { sent.push_back(record); }
  bool OpenReceiveSocket() override {
    if (!receiveSocketWorks) return false;
    receiveSocketOpen = true;
    return true;
  }
  bool StartReceiveThread(ReplyHandler onReplies) override {
    if (!receiveThreadStarts) {
      m_bScanning = false;
      return false;
    }
    m_onReplies = std::move(onReplies);
    return true;
  }
  void StopReceive() override {
    m_bScanning = false;
    receiveSocketOpen = false;
    m_onReplies = nullptr;
    ++stops;
  }

  // A datagram arriving on the reply port while the receive side is open.
  void Deliver(std::span<const std::uint8_t> datagram) {
    if (!m_onReplies || !m_bScanning) return;
    auto record = AcceptDatagram(datagram);
    if (!record) return;
    m_bReplySeen = 1;
    m_loop.Post([handler = m_onReplies, r = *record] { handler({r}); });
  }
  void Deliver(const CameraPacket& record) { Deliver(std::span<const std::uint8_t>(record.bytes)); }

  bool sendSocketWorks = true;
  bool receiveSocketWorks = true;
  bool receiveThreadStarts = true;
  bool receiveSocketOpen = false;
  int stops = 0;
  std::vector<CameraPacket> sent;

 private:
  EventLoop& m_loop;
  ReplyHandler m_onReplies;
};

}  // namespace norvane::testing

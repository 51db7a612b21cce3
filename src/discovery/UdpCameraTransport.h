// The camera link over UDP multicast: the send socket, the reply socket and the
// receive thread.
#pragma once

#include <netinet/in.h>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "discovery/CameraTransport.h"
#include "discovery/NetworkSettings.h"
#include "discovery/ReplyInbox.h"
#include "net/LocalInterfaces.h"
#include "net/UniqueFd.h"
#include "ports/EventLoop.h"

namespace norvane {

class UdpCameraTransport final : public CameraTransport {
 public:
  // Receive buffer asked of the kernel, so that a thousand cameras answering one
  // search at the same moment are not dropped before the thread drains them.
  static constexpr int kReceiveBufferBytes = 4 << 20;
  // Replies handed to the user-interface thread in one call at most (see
  // ReplyInbox, which also bounds the time of one turn of its loop).
  static constexpr std::size_t kMaxBatch = 16;
  // Reading the interface list costs tens of microseconds; a scan that lists a
  // thousand new cameras sends a thousand datagrams in a moment, so the list is
  // reused for this long before it is read again.
  static constexpr std::chrono::milliseconds kLocalAddressMaxAge{1000};

  explicit UdpCameraTransport(EventLoop& loop, NetworkSettings settings = {}, std::size_t maxBatch = kMaxBatch);
  // Stops and joins the receive thread when it still runs.
  ~UdpCameraTransport() override;

  Status OpenSendSocket() override;
  Status SendPacket(const CameraPacket& record) override;
  Status SendPackets(std::span<const CameraPacket> records) override;
  Status OpenReceiveSocket() override;
  Status StartReceiveThread(ReplyHandler onReplies) override;
  void StopReceive() override;

  const NetworkSettings& Settings() const { return m_settings; }
  // Sends through `address` only from the next datagram on; through every
  // interface that can multicast when empty. User-interface thread.
  void SetOnlyInterface(std::optional<Ipv4Octets> address) { m_settings.onlyInterface = address; }

 private:
  void RecvThreadProc(const std::stop_token& stop, ReplyInbox& inbox);
  void PostBatch(ReplyInbox& inbox, ReplyBatch& batch);
  // Where a datagram that reached local `address` through interface `index`
  // came in; the interface list is read again (at most once a second) when it
  // does not know the interface. Receive thread only.
  void DescribeArrival(unsigned index, const Ipv4Octets& address, ReplyOrigin& origin);
  // The addresses to send from, read again when the last reading is old.
  Result<const std::vector<Ipv4Octets>*> LocalAddresses();

  EventLoop& m_loop;
  NetworkSettings m_settings;
  std::size_t m_maxBatch;

  std::vector<Ipv4Octets> m_localAddresses;
  std::optional<std::chrono::steady_clock::time_point> m_localAddressesReadAt;
  UniqueFd m_sendSocket;
  sockaddr_in m_groupAddress{};
  UniqueFd m_receiveSocket;
  // Wakes the receive thread out of its wait when the receive side stops.
  UniqueFd m_stopEvent;
  std::jthread m_receiveThread;
  // The receive thread's own copy of the interface list.
  std::vector<LocalInterface> m_arrivalInterfaces;
  std::optional<std::chrono::steady_clock::time_point> m_arrivalInterfacesReadAt;
  // Batches still queued when the transport goes are dropped, not delivered.
  std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

}  // namespace norvane

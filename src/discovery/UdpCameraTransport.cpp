#include "discovery/UdpCameraTransport.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "net/LocalAddresses.h"
#include "net/SendingSocket.h"
#include "net/SocketAddress.h"
#include "res/ControlIds.h"

namespace norvane {

namespace {
// One datagram at a time; anything longer cannot be a camera record.
constexpr std::size_t kReceiveBufferSize = 256;
}  // namespace

UdpCameraTransport::UdpCameraTransport(EventLoop& loop, NetworkSettings settings, std::size_t maxBatch)
    : m_loop(loop),
      m_settings(settings),
      m_maxBatch(maxBatch == 0 ? 1 : maxBatch),
      m_stopEvent(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

UdpCameraTransport::~UdpCameraTransport() {
  if (m_receiveThread.joinable() || m_receiveSocket) StopReceive();
}

Status UdpCameraTransport::OpenSendSocket() {
  m_sendSocket = OpenSendingSocket({m_settings.replyPort, m_settings.progressPort});
  if (!m_sendSocket) return SystemError(ErrorCode::kSendSocket, "Send Socket Create Failed!", errno);
  const int ttl = m_settings.multicastTtl;
  if (::setsockopt(m_sendSocket.Get(), IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl) != 0) {
    return SystemError(ErrorCode::kMulticastOption, "Send Socket Mulitdcast Option Setting Failed - MULTICAST_TTL!",
                       errno);
  }
  m_groupAddress = MakeSocketAddress(m_settings.multicastGroup, m_settings.searchPort);
  return {};
}

Result<const std::vector<Ipv4Octets>*> UdpCameraTransport::LocalAddresses() {
  const auto now = std::chrono::steady_clock::now();
  if (m_localAddressesReadAt && now - *m_localAddressesReadAt < kLocalAddressMaxAge) {
    return &m_localAddresses;
  }
  auto addresses = ListMulticastIpv4Addresses();
  if (!addresses) {
    m_localAddressesReadAt.reset();
    return SystemError(ErrorCode::kInterfaceList, "getifaddrs Failed!", errno);
  }
  m_localAddresses = std::move(*addresses);
  m_localAddressesReadAt = now;
  return &m_localAddresses;
}

Status UdpCameraTransport::SendPacket(const CameraPacket& record) { return SendPackets({&record, 1}); }

Status UdpCameraTransport::SendPackets(std::span<const CameraPacket> records) {
  const auto addresses = LocalAddresses();
  if (!addresses) return addresses.GetError();
  // Up to this many datagrams leave in one system call.
  constexpr std::size_t kPerCall = 64;
  std::array<iovec, kPerCall> data{};
  std::array<mmsghdr, kPerCall> messages{};
  for (const Ipv4Octets& local : **addresses) {
    if (m_settings.onlyInterface && *m_settings.onlyInterface != local) continue;
    // The results are ignored: one interface failing must not keep the others silent.
    const in_addr outgoing = ToInAddr(local);
    ::setsockopt(m_sendSocket.Get(), IPPROTO_IP, IP_MULTICAST_IF, &outgoing, sizeof outgoing);
    for (std::size_t first = 0; first < records.size(); first += kPerCall) {
      const std::size_t count = std::min(kPerCall, records.size() - first);
      for (std::size_t i = 0; i < count; ++i) {
        const CameraPacket& record = records[first + i];
        data[i] = {const_cast<std::uint8_t*>(record.bytes.data()), record.bytes.size()};
        messages[i] = {};
        messages[i].msg_hdr.msg_name = &m_groupAddress;
        messages[i].msg_hdr.msg_namelen = sizeof m_groupAddress;
        messages[i].msg_hdr.msg_iov = &data[i];
        messages[i].msg_hdr.msg_iovlen = 1;
      }
      // A datagram the system refuses stops the call there; the ones after it
      // are still sent, as one call each would have sent them.
      for (std::size_t sent = 0; sent < count;) {
        const int n = ::sendmmsg(m_sendSocket.Get(), messages.data() + sent, static_cast<unsigned>(count - sent), 0);
        sent += n > 0 ? static_cast<std::size_t>(n) + (static_cast<std::size_t>(n) < count - sent ? 1 : 0) : 1;
      }
    }
  }
  return {};
}

Status UdpCameraTransport::OpenReceiveSocket() {
  const std::string port = "port " + std::to_string(m_settings.replyPort);
  m_receiveSocket.Reset(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (!m_receiveSocket) return SystemError(ErrorCode::kReceiveSocket, "Recv Socket Create Failed!", errno, port);
  // Best effort: the privileged option lifts the system's cap where it is allowed.
  const int bytes = kReceiveBufferBytes;
  if (::setsockopt(m_receiveSocket.Get(), SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof bytes) != 0) {
    ::setsockopt(m_receiveSocket.Get(), SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
  }
  // Each reply then tells which interface and local address it arrived on.
  const int on = 1;
  ::setsockopt(m_receiveSocket.Get(), IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
  const sockaddr_in any = MakeSocketAddress({0, 0, 0, 0}, m_settings.replyPort);
  if (::bind(m_receiveSocket.Get(), reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) {
    const int error = errno;
    m_receiveSocket.Reset();
    return SystemError(ErrorCode::kReceiveBind, "Recv Socket Binding Failed!", error, port);
  }
  return {};
}

Status UdpCameraTransport::StartReceiveThread(ReplyHandler onReplies) {
  if (m_receiveThread.joinable()) {
    // A thread of an earlier scan that was never stopped: end it first.
    m_receiveThread.request_stop();
    m_receiveThread.join();
  }
  // Without its wake-up descriptor the thread could never be stopped.
  if (!m_stopEvent) return SystemError(ErrorCode::kReceiveThread, "Recv Thread Create Failed!", EMFILE);
  std::uint64_t pending = 0;  // a stop signal left from before is not meant for this thread
  [[maybe_unused]] ssize_t n = ::read(m_stopEvent.Get(), &pending, sizeof pending);
  // Interfaces may have changed since the last scan.
  m_arrivalInterfaces.clear();
  m_arrivalInterfacesReadAt.reset();
  const bool replySeenBefore = m_replySeen;
  m_replySeen = false;
  m_scanning = true;
  try {
    // Replies of this scan still queued when the next scan starts are dropped:
    // the next scan's turns take the timer over.
    m_receiveThread = std::jthread(
        [this, inbox = ReplyInbox::Make(m_loop, TIMER_REPLY_TURN, std::move(onReplies), m_maxBatch, m_alive)](
            const std::stop_token& stop) { RecvThreadProc(stop, *inbox); });
  } catch (const std::system_error& e) {
    m_scanning = false;
    m_replySeen = replySeenBefore;
    return SystemError(ErrorCode::kReceiveThread, "Recv Thread Create Failed!", e.code().value());
  }
  return {};
}

void UdpCameraTransport::StopReceive() {
  m_scanning = false;
  // On Linux close() does not wake a thread waiting on the socket, but shutdown()
  // does; the descriptor itself is closed only after the join, when nothing can use it.
  if (m_receiveSocket) ::shutdown(m_receiveSocket.Get(), SHUT_RDWR);
  if (m_receiveThread.joinable()) {
    m_receiveThread.request_stop();
    m_receiveThread.join();
  }
  m_receiveSocket.Reset();
}

void UdpCameraTransport::PostBatch(ReplyInbox& inbox, ReplyBatch& batch) {
  if (batch.empty()) return;
  m_replySeen = true;
  inbox.Add(std::move(batch));
  batch = {};
}

void UdpCameraTransport::DescribeArrival(unsigned index, const Ipv4Octets& address, ReplyOrigin& origin) {
  origin.localAddress = address;
  const LocalInterface* entry = FindLocalInterface(m_arrivalInterfaces, index, address);
  const auto now = std::chrono::steady_clock::now();
  if (entry == nullptr && (!m_arrivalInterfacesReadAt || now - *m_arrivalInterfacesReadAt >= kLocalAddressMaxAge)) {
    m_arrivalInterfacesReadAt = now;
    if (auto interfaces = ListLocalInterfaces()) m_arrivalInterfaces = std::move(*interfaces);
    entry = FindLocalInterface(m_arrivalInterfaces, index, address);
  }
  if (entry == nullptr) {
    origin.interfaceName = "if" + std::to_string(index);
    return;
  }
  origin.interfaceName = entry->name;
  origin.interfaceMask = entry->mask;
}

void UdpCameraTransport::RecvThreadProc(const std::stop_token& stop, ReplyInbox& inbox) {
  // A stop request wakes the wait below through the stop event.
  const std::stop_callback wake(stop, [this] {
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(m_stopEvent.Get(), &one, sizeof one);
  });
  const int sock = m_receiveSocket.Get();
  std::uint8_t buffer[kReceiveBufferSize];
  alignas(cmsghdr) std::uint8_t control[CMSG_SPACE(sizeof(in_pktinfo))];
  ReplyBatch batch;
  bool receiving = true;
  while (receiving && m_scanning && !stop.stop_requested()) {
    pollfd fds[2] = {{sock, POLLIN, 0}, {m_stopEvent.Get(), POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[1].revents != 0) break;  // the receive side is stopping
    // Drain whatever is queued, then hand it over in one go.
    while (m_scanning) {
      sockaddr_in from{};
      iovec data{buffer, sizeof buffer};
      msghdr message{};
      message.msg_name = &from;
      message.msg_namelen = sizeof from;
      message.msg_iov = &data;
      message.msg_iovlen = 1;
      message.msg_control = control;
      message.msg_controllen = sizeof control;
      // MSG_TRUNC makes the result the datagram's real length, so an oversized
      // datagram is recognised and skipped instead of being read as an error.
      const ssize_t n = ::recvmsg(sock, &message, MSG_DONTWAIT | MSG_TRUNC);
      if (n < 0) {
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) receiving = false;
        break;
      }
      const auto length = static_cast<std::size_t>(n);
      if (length > sizeof buffer) continue;
      auto record = AcceptDatagram({buffer, length});
      if (!record) continue;
      CameraReply& reply = batch.emplace_back(CameraReply{*record, {}});
      if (message.msg_namelen >= sizeof from && from.sin_family == AF_INET)
        reply.origin.source = ToOctets(from.sin_addr);
      for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_PKTINFO) continue;
        in_pktinfo info{};
        std::memcpy(&info, CMSG_DATA(c), sizeof info);
        DescribeArrival(static_cast<unsigned>(info.ipi_ifindex), ToOctets(info.ipi_spec_dst), reply.origin);
      }
      if (batch.size() >= m_maxBatch) PostBatch(inbox, batch);
    }
    PostBatch(inbox, batch);
  }
  PostBatch(inbox, batch);
}

}  // namespace norvane

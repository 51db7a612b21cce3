#include "discovery/UdpCameraTransport.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

#include "net/LocalAddresses.h"
#include "net/SocketAddress.h"

namespace norvane {

namespace {
// One datagram at a time; anything longer cannot be a camera record.
constexpr std::size_t kReceiveBufferSize = 256;
}  // namespace

UdpCameraTransport::UdpCameraTransport(EventLoop& loop, MessagePresenter& messages,
                                       NetworkSettings settings, std::size_t maxBatch)
    : m_loop(loop),
      m_messages(messages),
      m_settings(settings),
      m_maxBatch(maxBatch == 0 ? 1 : maxBatch),
      m_hStopEvent(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

UdpCameraTransport::~UdpCameraTransport() {
  if (m_hRecvThread.joinable() || m_sockRecv) StopReceive();
}

bool UdpCameraTransport::OpenSendSocket() {
  m_sockSend.Reset(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (!m_sockSend) {
    m_messages.ShowMessage("Send Socket Create Failed!");
    return false;
  }
  const int ttl = m_settings.multicastTtl;
  if (::setsockopt(m_sockSend.Get(), IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl) != 0) {
    m_messages.ShowMessage("Send Socket Mulitdcast Option Setting Failed - MULTICAST_TTL!");
    return false;
  }
  m_addrGroup = MakeSocketAddress(m_settings.multicastGroup, m_settings.searchPort);
  return true;
}

const std::vector<Ipv4Octets>* UdpCameraTransport::LocalAddresses() {
  const auto now = std::chrono::steady_clock::now();
  if (m_localAddressesReadAt && now - *m_localAddressesReadAt < kLocalAddressMaxAge) {
    return &m_localAddresses;
  }
  auto addresses = ListMulticastIpv4Addresses();
  if (!addresses) {
    m_localAddressesReadAt.reset();
    m_messages.ShowMessage("getifaddrs Failed!");
    return nullptr;
  }
  m_localAddresses = std::move(*addresses);
  m_localAddressesReadAt = now;
  return &m_localAddresses;
}

void UdpCameraTransport::SendPacket(const CameraPacket& record) {
  const std::vector<Ipv4Octets>* addresses = LocalAddresses();
  if (addresses == nullptr) return;
  for (const Ipv4Octets& local : *addresses) {
    if (m_settings.onlyInterface && *m_settings.onlyInterface != local) continue;
    // Both results are ignored: one interface failing must not keep the others silent.
    const in_addr outgoing = ToInAddr(local);
    ::setsockopt(m_sockSend.Get(), IPPROTO_IP, IP_MULTICAST_IF, &outgoing, sizeof outgoing);
    ::sendto(m_sockSend.Get(), record.bytes.data(), record.bytes.size(), 0,
             reinterpret_cast<const sockaddr*>(&m_addrGroup), sizeof m_addrGroup);
  }
}

bool UdpCameraTransport::OpenReceiveSocket() {
  m_sockRecv.Reset(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (!m_sockRecv) {
    m_messages.ShowMessage("Recv Socket Create Failed!");
    return false;
  }
  // Best effort: the privileged option lifts the system's cap where it is allowed.
  const int bytes = kReceiveBufferBytes;
  if (::setsockopt(m_sockRecv.Get(), SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof bytes) != 0) {
    ::setsockopt(m_sockRecv.Get(), SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
  }
  m_addrRecv = MakeSocketAddress({0, 0, 0, 0}, m_settings.replyPort);
  if (::bind(m_sockRecv.Get(), reinterpret_cast<const sockaddr*>(&m_addrRecv), sizeof m_addrRecv) !=
      0) {
    m_messages.ShowMessage("Recv Socket Binding Failed!");
    m_sockRecv.Reset();
    return false;
  }
  return true;
}

bool UdpCameraTransport::StartReceiveThread(ReplyHandler onReplies) {
  if (m_hRecvThread.joinable()) {
    // A thread of an earlier scan that was never stopped: end it first.
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(m_hStopEvent.Get(), &one, sizeof one);
    m_hRecvThread.join();
  }
  std::uint64_t pending = 0;  // a stop signal left from before is not meant for this thread
  [[maybe_unused]] ssize_t n = ::read(m_hStopEvent.Get(), &pending, sizeof pending);
  try {
    m_hRecvThread = std::thread(&UdpCameraTransport::RecvThreadProc, this, std::move(onReplies));
  } catch (const std::system_error&) {
    m_bScanning = false;
    m_messages.ShowMessage("Recv Thread Create Failed!");
    return false;
  }
  return true;
}

void UdpCameraTransport::StopReceive() {
  m_bScanning = false;
  // Closing a socket does not wake a thread blocked on it under Linux; shutting it
  // down does, and the descriptor is closed only once the thread can no longer use it.
  if (m_sockRecv) ::shutdown(m_sockRecv.Get(), SHUT_RDWR);
  const std::uint64_t one = 1;
  [[maybe_unused]] ssize_t n = ::write(m_hStopEvent.Get(), &one, sizeof one);
  if (m_hRecvThread.joinable()) m_hRecvThread.join();
  m_sockRecv.Reset();
}

void UdpCameraTransport::PostBatch(const ReplyHandler& onReplies, ReplyBatch& batch) {
  if (batch.empty()) return;
  m_bReplySeen = 1;
  m_loop.Post([alive = std::weak_ptr<int>(m_alive), onReplies, records = std::move(batch)]() mutable {
    if (alive.lock()) onReplies(std::move(records));
  });
  batch = {};
}

void UdpCameraTransport::RecvThreadProc(ReplyHandler onReplies) {
  const int sock = m_sockRecv.Get();
  std::uint8_t buffer[kReceiveBufferSize];
  ReplyBatch batch;
  bool receiving = true;
  while (receiving && m_bScanning) {
    pollfd fds[2] = {{sock, POLLIN, 0}, {m_hStopEvent.Get(), POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[1].revents != 0) break;  // the receive side is stopping
    // Drain whatever is queued, then hand it over in one go.
    while (m_bScanning) {
      // MSG_TRUNC makes the result the datagram's real length, so an oversized
      // datagram is recognised and skipped instead of being read as an error.
      const ssize_t n = ::recv(sock, buffer, sizeof buffer, MSG_DONTWAIT | MSG_TRUNC);
      if (n < 0) {
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) receiving = false;
        break;
      }
      const auto length = static_cast<std::size_t>(n);
      if (length > sizeof buffer) continue;
      if (auto record = AcceptDatagram({buffer, length})) {
        batch.push_back(*record);
        if (batch.size() >= m_maxBatch) PostBatch(onReplies, batch);
      }
    }
    PostBatch(onReplies, batch);
  }
  PostBatch(onReplies, batch);
}

}  // namespace norvane

/*
 * Receives the datagrams sent to the search port, lets the fleet decide which cameras each one
 * concerns, and acts on the outcome. A search gets one reply per camera named; for other outcomes
 * the callback, if set, runs per camera. One socket listens for the whole fleet, and a second one
 * sends the replies, each under its camera's source address. Nothing is served until Start has
 * succeeded.
 */
#include "SimServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

#include "SourcedDatagram.h"
#include "net/LocalAddresses.h"
#include "net/SendingSocket.h"
#include "net/SocketAddress.h"

namespace norvane::camsim {

namespace {

// Must directly follow the failing call, before another call can change errno.
std::string ErrnoText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

// The loop and the fleet are held by reference and must outlive the server; the log may be null.
SimServer::SimServer(PollEventLoop& loop, CameraFleet& fleet, const NetworkSettings& settings, DatagramLog* log)
    : m_loop(loop), m_fleet(fleet), m_settings(settings), m_log(log) {}

SimServer::~SimServer() {
  // The watch's handler holds `this`, so it has to go before the members do.
  if (m_listen) m_loop.Unwatch(m_listen.Get());
}

std::string SimServer::Start() {
  m_listen.Reset(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!m_listen) return ErrnoText("search socket");
  const int on = 1;
  ::setsockopt(m_listen.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  // 4 MiB, used for both sockets. The forced variants need a privilege on Linux; the result is not
  // checked, so without it the system's usual size stays.
  const int bytes = 4 << 20;
  ::setsockopt(m_listen.Get(), SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof bytes);
  const sockaddr_in any = MakeSocketAddress({0, 0, 0, 0}, m_settings.searchPort);
  if (::bind(m_listen.Get(), reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) {
    return ErrnoText("bind search port");
  }
  const auto locals = ListMulticastIpv4Addresses();
  if (!locals || locals->empty()) return "no multicast-capable interface is up";
  for (const Ipv4Octets& local : *locals) {
    // Membership belongs to an interface, so the group is joined once for each local address
    // found.
    ip_mreq join{};
    join.imr_multiaddr = ToInAddr(m_settings.multicastGroup);
    join.imr_interface = ToInAddr(local);
    // An interface with several addresses (cameras on a virtual link) is joined
    // through its first; the kernel answers EADDRINUSE for the others.
    if (::setsockopt(m_listen.Get(), IPPROTO_IP, IP_ADD_MEMBERSHIP, &join, sizeof join) != 0 && errno != EADDRINUSE) {
      return ErrnoText("join camera group");
    }
  }

  m_send = OpenSendingSocket({m_settings.replyPort, m_settings.progressPort});
  if (!m_send) return ErrnoText("reply socket");
  ::setsockopt(m_send.Get(), SOL_SOCKET, SO_SNDBUFFORCE, &bytes, sizeof bytes);

  // Registered last, so that the handler cannot run before the sending socket exists. The empty
  // string returned next means success.
  m_loop.WatchReadable(m_listen.Get(), [this] { OnSearchPortReadable(); });
  return {};
}

void SimServer::OnSearchPortReadable() {
  // Big enough for any UDP payload; MSG_TRUNC still reports a longer one's length.
  static std::vector<std::uint8_t> buffer(65536);
  for (;;) {
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    const ssize_t n = ::recvfrom(m_listen.Get(), buffer.data(), buffer.size(), MSG_TRUNC,
                                 reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (n < 0) return;  // drained (EAGAIN) or a transient error: wait for the next wake-up
    // With MSG_TRUNC, n can exceed what was stored, so the span is held to the buffer.
    const std::size_t length = std::min(static_cast<std::size_t>(n), buffer.size());
    const std::span<const std::uint8_t> datagram(buffer.data(), length);
    const auto now = SimClock::now();
    const DatagramOutcome outcome = m_fleet.HandleDatagram(datagram, now);
    if (outcome.action == "search") {
      // The search's tick, carried back in the answer: bytes 4 to 7, most significant first.
      std::uint32_t tick = 0;
      // Bytes 00 00 01 02 give 258. A datagram that ends inside the field contributes only the
      // bytes it has.
      for (std::size_t i = 0; i < 4 && fields::searchTick.offset + i < length; ++i) {
        tick = (tick << 8) | datagram[fields::searchTick.offset + i];
      }
      for (std::size_t camera : outcome.cameras) Answer(camera, from, tick);
    } else if (m_onCommandTaken) {
      for (std::size_t camera : outcome.cameras) m_onCommandTaken(camera);
    }
    if (m_log != nullptr) {
      // Measured from `now`, taken before the datagram was handled, so the time spent replying is
      // not included.
      const double elapsedMs = std::chrono::duration<double, std::milli>(now - m_startedAt).count();
      m_log->Write(datagram, EndpointText(from), outcome, m_fleet, elapsedMs);
    }
  }
}

void SimServer::Answer(std::size_t camera, const sockaddr_in& requester, std::uint32_t searchTick) {
  const SimCamera& cam = m_fleet.At(camera);
  std::vector<std::uint8_t> reply = cam.BuildReply(SimClock::now(), searchTick);
  if (m_stampReplies) {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    // 2 seconds and 5 nanoseconds become 2000000005. The loop then stores the lowest byte at index
    // 7 and works down to index 0.
    std::uint64_t ns = static_cast<std::uint64_t>(ts.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(ts.tv_nsec);
    for (int i = 7; i >= 0; --i, ns >>= 8)
      reply[fields::reserved2.offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(ns);
  }
  sockaddr_in to = requester;
  // The reply goes to the requester's address but to the configured reply port, whatever port the
  // search came from.
  to.sin_port = htons(m_settings.replyPort);
  if (SendDatagramFrom(m_send.Get(), cam.SourceAddress(), to, reply)) ++m_repliesSent;
}

}  // namespace norvane::camsim

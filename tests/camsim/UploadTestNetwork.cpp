/*
 * Talks to the simulator over real sockets, so the tests see what a client on the network would
 * see. An upload connects, sends the request and then reads until the connection ends, noting the
 * error of each stage separately. Progress datagrams are gathered by sender until a condition
 * given by the test holds. A search is repeated in rounds until the wanted camera answers, and the
 * single-camera form takes the last reply of the successful round.
 */
#include "UploadTestNetwork.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>

#include "discovery/CameraText.h"
#include "net/SocketAddress.h"

namespace norvane::camsim::testing {

namespace {

// An address that doesn't parse falls back to a default Ipv4Octets and raises no error here.
sockaddr_in Address(const std::string& dotted, std::uint16_t port) {
  return MakeSocketAddress(ParseIpv4(dotted).value_or(Ipv4Octets{}), port);
}

int PatienceMs() { return static_cast<int>(std::chrono::milliseconds(kPatience).count()); }

constexpr std::chrono::milliseconds kSearchPeriod{300};  // as a scan searches

}  // namespace

// The socket is returned even when connecting failed, so callers must look at the error before
// using it. On Linux the send timeout bounds the connect as well.
UniqueFd ConnectTo(const std::string& address, std::uint16_t port, int& error) {
  UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  const timeval guard{kPatience.count(), 0};
  ::setsockopt(socket.Get(), SOL_SOCKET, SO_SNDTIMEO, &guard, sizeof guard);
  ::setsockopt(socket.Get(), SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);
  const sockaddr_in to = Address(address, port);
  error = ::connect(socket.Get(), reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0 ? 0 : errno;
  return socket;
}

UploadExchange Upload(const std::string& address, std::uint16_t port, const std::string& request,
                      bool endAfterSending) {
  UploadExchange exchange;
  UniqueFd socket = ConnectTo(address, port, exchange.connectError);
  if (exchange.connectError != 0) return exchange;
  // One send may take only part of the request, so the loop advances by what was accepted.
  for (std::size_t sent = 0; sent < request.size();) {
    // Without MSG_NOSIGNAL, sending to a camera that has already closed would raise SIGPIPE and
    // end the test process.
    const ssize_t n = ::send(socket.Get(), request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n < 0) {
      exchange.sendError = errno;
      // A failed send ends only the sending. The camera may have answered before it closed, so the
      // answer is still read.
      break;
    }
    sent += static_cast<std::size_t>(n);
  }
  // Closes the sending direction only; the answer can still come in.
  if (endAfterSending) ::shutdown(socket.Get(), SHUT_WR);
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::recv(socket.Get(), buffer, sizeof buffer, 0);
    // Zero means the camera ended the connection in order, and a negative result is an error or
    // the expired guard. The part of the answer already read is kept in both cases.
    if (n < 0) exchange.readError = errno;
    if (n <= 0) break;
    exchange.answer.append(buffer, static_cast<std::size_t>(n));
  }
  return exchange;
}

ProgressReceiver::ProgressReceiver(std::uint16_t port)
    : m_socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {
  const sockaddr_in any = MakeSocketAddress({0, 0, 0, 0}, port);
  // A port that can't be bound closes the socket, which callers notice through IsOpen.
  if (::bind(m_socket.Get(), reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) m_socket.Reset();
}

bool ProgressReceiver::ReceiveUntil(const std::function<bool(const Reports&)>& done) {
  // The condition is tested before waiting, and reports add up across calls, so a call can succeed
  // on what earlier ones received.
  while (!done(m_reports)) {
    pollfd fd{m_socket.Get(), POLLIN, 0};
    // The 15 seconds start again with each datagram, so they limit the silence between reports and
    // not the whole call.
    if (::poll(&fd, 1, PatienceMs()) <= 0) return false;
    std::uint8_t datagram[64];
    sockaddr_in from{};
    // recvfrom overwrites this length, so it is set again for each datagram.
    socklen_t fromLength = sizeof from;
    const ssize_t n = ::recvfrom(m_socket.Get(), datagram, sizeof datagram, 0, reinterpret_cast<sockaddr*>(&from),
                                 &fromLength);
    // Only the first byte is kept, as the percentage. An empty datagram or a failed read adds
    // nothing, and the wait goes on.
    if (n > 0) m_reports[FormatIpAddr(ToOctets(from.sin_addr))].push_back(datagram[0]);
  }
  return true;
}

bool SendCommand(const CameraPacket& command, std::uint16_t searchPort) {
  UniqueFd socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  const sockaddr_in to = Address("127.0.0.1", searchPort);
  // True means that the whole datagram was handed to the system, not that the simulator received
  // it or acted on it.
  return ::sendto(socket.Get(), command.bytes.data(), command.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                  sizeof to) == static_cast<ssize_t>(command.bytes.size());
}

std::optional<CameraPacket> SearchFor(const MacBytes& mac, const std::function<bool(const CameraPacket&)>& wanted,
                                      std::uint16_t searchPort, std::uint16_t replyPort) {
  const auto round = SearchRoundFor(mac, wanted, searchPort, replyPort);
  if (!round) return std::nullopt;
  // A returned round has at least one entry, because it is returned right after the wanted reply
  // was added.
  return round->back();
}

std::optional<std::vector<CameraPacket>> SearchRoundFor(const MacBytes& mac,
                                                        const std::function<bool(const CameraPacket&)>& wanted,
                                                        std::uint16_t searchPort, std::uint16_t replyPort) {
  UniqueFd socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  const sockaddr_in any = MakeSocketAddress({0, 0, 0, 0}, replyPort);
  // The reply port is bound before the first search goes out, so an early answer isn't lost.
  // Failing to bind gives the same empty result as finding no camera.
  if (::bind(socket.Get(), reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) return std::nullopt;
  const CameraPacket search = BuildSearchRequest(1);
  const sockaddr_in to = Address("127.0.0.1", searchPort);
  // A restarting camera answers no search, so the search goes out again at a
  // scan's pace until the camera's answer comes.
  using Clock = std::chrono::steady_clock;
  const auto giveUpAt = Clock::now() + kPatience;
  // At 300 ms a round, 15 seconds allow about 50 searches. A round begun just before the limit
  // still runs to its end.
  while (Clock::now() < giveUpAt) {
    ::sendto(socket.Get(), search.bytes.data(), search.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to),
             sizeof to);
    const auto searchAgainAt = Clock::now() + kSearchPeriod;
    // Each search starts an empty list, so replies collected in an unsuccessful round are dropped.
    std::vector<CameraPacket> round;
    for (auto now = Clock::now(); now < searchAgainAt; now = Clock::now()) {
      pollfd fd{socket.Get(), POLLIN, 0};
      // Rounding down would turn a last 0.4 ms into a wait of 0 and make the loop spin until the
      // round ends.
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(searchAgainAt - now);
      if (::poll(&fd, 1, static_cast<int>(wait.count())) <= 0) continue;
      // The extra byte lets an overlong datagram show its excess length; with an exact buffer it
      // would be cut to the size of a proper packet.
      std::uint8_t datagram[CAMERA_PACKET_SIZE + 1];
      const ssize_t n = ::recv(socket.Get(), datagram, sizeof datagram, 0);
      if (n <= 0) continue;
      const auto reply = AcceptDatagram({datagram, static_cast<std::size_t>(n)});
      if (!reply) continue;
      round.push_back(*reply);
      // The MAC is compared first, so the condition is asked only about the camera being sought.
      if (reply->Get(fields::macAddr) == mac && wanted(*reply)) return round;
    }
  }
  return std::nullopt;
}

}  // namespace norvane::camsim::testing

/*
 * Listens to the camera group on loopback and answers from a bound address with a forged record,
 * all on one thread around a single poll. The constructor opens the sockets in turn, keeps the
 * first failure in m_error and starts the thread only if there is none. Run() alone holds the
 * accepted connections and decides when to speak, while the test reads atomic counters. The
 * destructor wakes the poll through an eventfd and joins.
 */
#include "ForgingNeighbour.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "net/SocketAddress.h"

namespace norvane::testing {

namespace {

// Reads errno, so it has to be called right after the call that failed.
std::string Failed(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

ForgingNeighbour::ForgingNeighbour(NeighbourPlan plan) : m_plan(std::move(plan)) {
  m_plan.record.Set(fields::opcode, OPC_SEARCH_REPLY);
  m_plan.record.Set(fields::magic, CAMERA_MAGIC);
  const int on = 1;
  // Non-blocking, because Run() reads until nothing is left. SO_REUSEADDR must be set before bind
  // so that the search port can be shared with other sockets that set it.
  m_group.Reset(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  ::setsockopt(m_group.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  const sockaddr_in any = MakeSocketAddress({0, 0, 0, 0}, m_plan.searchPort);
  ip_mreq join{};
  join.imr_multiaddr = ToInAddr({239, 255, 255, 250});
  join.imr_interface = ToInAddr({127, 0, 0, 1});
  if (::bind(m_group.Get(), reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) {
    m_error = Failed("bind the search port");
  } else if (::setsockopt(m_group.Get(), IPPROTO_IP, IP_ADD_MEMBERSHIP, &join, sizeof join) != 0) {
    m_error = Failed("join the camera group");
  }
  m_send.Reset(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  // Port 0 lets the kernel pick a port, which then stays the same for every answer.
  const sockaddr_in own = MakeSocketAddress(m_plan.address, 0);
  if (m_error.empty() && ::bind(m_send.Get(), reinterpret_cast<const sockaddr*>(&own), sizeof own) != 0) {
    m_error = Failed("bind the neighbour's address");
  }
  if (m_error.empty() && m_plan.listenPort) {
    m_listen.Reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    ::setsockopt(m_listen.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const sockaddr_in at = MakeSocketAddress(m_plan.listenAddress.value_or(m_plan.address), *m_plan.listenPort);
    if (::bind(m_listen.Get(), reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0 ||
        ::listen(m_listen.Get(), 16) != 0) {
      m_error = Failed("listen on the neighbour's TCP port");
    }
  }
  m_stop.Reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (m_error.empty()) m_thread = std::thread(&ForgingNeighbour::Run, this);
}

ForgingNeighbour::~ForgingNeighbour() {
  const std::uint64_t one = 1;
  // Nothing reads the eventfd, so it stays readable, and the thread stops even if this write comes
  // before it reaches poll.
  [[maybe_unused]] ssize_t n = ::write(m_stop.Get(), &one, sizeof one);
  if (m_thread.joinable()) m_thread.join();
}

void ForgingNeighbour::Answer(std::uint32_t tick, const sockaddr_in& to) {
  CameraPacket reply = m_plan.record;
  reply.Set(fields::searchTick, tick);
  // Only a record sent whole counts as an answer.
  if (::sendto(m_send.Get(), reply.bytes.data(), reply.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to),
               sizeof to) == static_cast<ssize_t>(reply.bytes.size())) {
    ++m_answers;
  }
}

void ForgingNeighbour::Run() {
  bool speaking = !m_plan.startOn;
  std::vector<UniqueFd> connections;
  const sockaddr_in host = MakeSocketAddress({127, 0, 0, 1}, m_plan.replyPort);
  const MacBytes mac = m_plan.record.Get(fields::macAddr);
  for (;;) {
    // Rebuilt each round in a fixed order that the index arithmetic below relies on: stop, group,
    // the listener if there is one, then the connections in vector order.
    std::vector<pollfd> fds = {{m_stop.Get(), POLLIN, 0}, {m_group.Get(), POLLIN, 0}};
    if (m_listen) fds.push_back({m_listen.Get(), POLLIN, 0});
    for (const UniqueFd& c : connections) fds.push_back({c.Get(), POLLIN, 0});
    const int ready = ::poll(fds.data(), fds.size(), m_plan.unasked ? 20 : -1);
    // After an interrupted poll the revents are still 0 from their initialisers, so the checks
    // below pass over them all.
    if (ready < 0 && errno != EINTR) return;
    if (fds[0].revents != 0) return;
    if (ready == 0 && speaking) Answer(m_plan.unaskedTick, host);  // unasked, every 20 ms
    if (fds[1].revents != 0) {
      for (;;) {
        std::uint8_t buffer[512];
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t n = ::recvfrom(m_group.Get(), buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from),
                                     &fromLength);
        if (n < 0) break;
        const auto datagram = AcceptDatagram({buffer, static_cast<std::size_t>(n)});
        if (!datagram) continue;
        // startOn holds a value whenever speaking is still false, so the dereference is valid.
        // This comes before the answer below so that a search which is itself the trigger gets
        // answered too.
        if (!speaking && datagram->opcode() == *m_plan.startOn && datagram->Get(fields::macAddr) == mac) {
          speaking = true;
        }
        if (speaking && m_plan.answersSearches && datagram->opcode() == OPC_SEARCH) {
          // The answer goes to the searcher's address but to the reply port, not to the port the
          // search came from.
          sockaddr_in to = from;
          to.sin_port = htons(m_plan.replyPort);
          Answer(datagram->Get(fields::searchTick), to);
        }
      }
    }
    std::size_t next = 2;
    if (m_listen) {
      if (fds[next].revents != 0) {
        for (;;) {
          UniqueFd accepted(::accept4(m_listen.Get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
          if (!accepted) break;
          ++m_connections;
          connections.push_back(std::move(accepted));
        }
      }
      ++next;
    }
    // Bounded by fds, not connections, which may just have grown: with a listener and 2
    // connections fds has 5 entries and next is 3, so a third one accepted above waits for the
    // next round.
    for (std::size_t i = 0; next + i < fds.size(); ++i) {
      if (fds[next + i].revents == 0) continue;
      char bytes[65536];
      const ssize_t n = ::recv(connections[i].Get(), bytes, sizeof bytes, 0);
      if (n > 0) m_bytes += n;
      if (n == 0) connections[i].Reset();  // closed: poll passes over it from now on
    }
  }
}

}  // namespace norvane::testing

/*
 * Receives datagrams on a thread of its own and passes the first byte of each to the sink
 * registered for the sender. Start sets up the socket, an eventfd and the thread; Stop writes to
 * the eventfd to wake the thread out of poll. Registrations sit in a map guarded by m_mutex, so
 * they can change while the thread runs, and they outlast a Stop.
 */
#include "update/ProgressListener.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <cerrno>
#include <system_error>

#include "net/SocketAddress.h"

namespace norvane {

ProgressListener::~ProgressListener() { Stop(); }

Status ProgressListener::Start(std::uint16_t port) {
  const std::string where = "port " + std::to_string(port);
  UniqueFd sock(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (!sock) return SystemError(ErrorCode::kProgressSocket, "Update Socket Create Failed!", errno, where);
  const sockaddr_in any = MakeSocketAddress({0, 0, 0, 0}, port);
  if (::bind(sock.Get(), reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) {
    return SystemError(ErrorCode::kProgressBind, "Update Socket Binding Failed!", errno, where);
  }
  m_wake.Reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!m_wake) return SystemError(ErrorCode::kProgressSocket, "Update Socket Create Failed!", errno, where);
  // Both descriptors must be in place before the thread starts, since Run polls them at once.
  m_sock = std::move(sock);
  try {
    m_thread = std::thread(&ProgressListener::Run, this);
  } catch (const std::system_error& e) {
    m_sock.Reset();
    m_wake.Reset();
    return SystemError(ErrorCode::kProgressThread, "Update Socket Create Failed!", e.code().value(), where);
  }
  return {};
}

void ProgressListener::Register(in_addr_t camera, Sink sink) {
  std::lock_guard lock(m_mutex);
  // Replaces an earlier registration along with its pinned port, so the next report pins anew.
  m_sinks[camera] = Registration{std::move(sink), std::nullopt};
}

// Run calls the sink with m_mutex held, so once this returns the removed sink is not running and
// gets no further call. For the same reason a sink must not call Register or Unregister: it would
// wait for its own lock.
void ProgressListener::Unregister(in_addr_t camera) {
  std::lock_guard lock(m_mutex);
  m_sinks.erase(camera);
}

void ProgressListener::Stop() {
  if (m_thread.joinable()) {
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(m_wake.Get(), &one, sizeof one);
    // The join comes before the descriptors close, because Run uses both until it returns.
    m_thread.join();
  }
  m_sock.Reset();
  m_wake.Reset();
}

void ProgressListener::Run() {
  for (;;) {
    pollfd fds[2] = {{m_sock.Get(), POLLIN, 0}, {m_wake.Get(), POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0) return;
    for (;;) {
      std::uint8_t first = 0;
      sockaddr_in from{};
      socklen_t fromLength = sizeof from;
      // Only the first byte counts; the rest of a longer datagram is dropped.
      const ssize_t n = ::recvfrom(m_sock.Get(), &first, 1, MSG_DONTWAIT | MSG_TRUNC,
                                   reinterpret_cast<sockaddr*>(&from), &fromLength);
      if (n < 0) break;
      if (n == 0) continue;  // an empty datagram carries no percentage
      std::lock_guard lock(m_mutex);
      auto it = m_sinks.find(from.sin_addr.s_addr);
      if (it == m_sinks.end()) continue;
      Registration& registration = it->second;
      if (!registration.port) registration.port = from.sin_port;
      if (*registration.port != from.sin_port) continue;
      // The byte is taken as signed: 100 stays 100, 200 arrives as -56.
      registration.sink(static_cast<std::int8_t>(first));
    }
  }
}

}  // namespace norvane

#include "ForgedProgress.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>

#include "net/SocketAddress.h"
#include "net/UniqueFd.h"

namespace norvane::testing {

ForgedProgress::ForgedProgress(Ipv4Octets from, std::uint8_t percent, std::uint16_t progressPort)
    : m_thread([this, from, percent, progressPort](const std::stop_token& stop) {
        Run(stop, from, percent, progressPort);
      }) {}

ForgedProgress::~ForgedProgress() {
  m_thread.request_stop();
  m_thread.join();
}

void ForgedProgress::Run(const std::stop_token& stop, Ipv4Octets from, std::uint8_t percent,
                         std::uint16_t progressPort) {
  // One socket for the whole run: every report leaves from the same port, as a camera's do.
  const UniqueFd sock(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  const sockaddr_in source = MakeSocketAddress(from, 0);
  if (::bind(sock.Get(), reinterpret_cast<const sockaddr*>(&source), sizeof source) != 0) return;
  const sockaddr_in to = MakeSocketAddress({127, 0, 0, 1}, progressPort);
  std::unique_lock lock(m_mutex);
  do {
    ::sendto(sock.Get(), &percent, 1, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    // Woken at once by the stop request; the pause only paces the reports.
  } while (!m_wake.wait_for(lock, stop, std::chrono::milliseconds(50), [&stop] { return stop.stop_requested(); }));
}

}  // namespace norvane::testing

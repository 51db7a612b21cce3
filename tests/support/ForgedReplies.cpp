/*
 * Sends the given records unchanged to the loopback reply port in rounds, the first of them before
 * any stop request is looked at; the thread's lambda owns the records, so the caller's copy need
 * not outlive the constructor.
 */
#include "ForgedReplies.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>

#include "net/UniqueFd.h"

namespace norvane::testing {

ForgedReplies::ForgedReplies(std::vector<CameraPacket> records, std::uint16_t replyPort)
    : m_thread([this, records = std::move(records), replyPort](const std::stop_token& stop) {
        Run(stop, records, replyPort);
      }) {}

ForgedReplies::~ForgedReplies() {
  m_thread.request_stop();
  m_thread.join();
}

void ForgedReplies::Run(const std::stop_token& stop, const std::vector<CameraPacket>& records,
                        std::uint16_t replyPort) {
  const UniqueFd sock(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(replyPort);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The mutex guards no data; the wait just needs a lock. A timeout returns false and starts the
  // next round, a stop request returns true.
  std::unique_lock lock(m_mutex);
  do {
    for (const CameraPacket& record : records) {
      ::sendto(sock.Get(), record.bytes.data(), record.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to),
               sizeof to);
    }
    // Woken at once by the stop request; the pause only paces the rounds.
  } while (!m_wake.wait_for(lock, stop, std::chrono::milliseconds(50), [&stop] { return stop.stop_requested(); }));
}

}  // namespace norvane::testing

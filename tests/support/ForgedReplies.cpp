#include "ForgedReplies.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>

#include "net/SocketAddress.h"
#include "net/UniqueFd.h"

namespace norvane::testing {

ForgedReplies::ForgedReplies(std::vector<CameraPacket> records, std::uint16_t replyPort, ForgedSource source)
    : m_thread([this, records = std::move(records), replyPort, source](const std::stop_token& stop) {
        Run(stop, records, replyPort, source);
      }) {}

ForgedReplies::~ForgedReplies() {
  m_thread.request_stop();
  m_thread.join();
}

namespace {

// A socket that sends from the address `record` names, or from any when none
// is asked for.
UniqueFd SenderFor(const CameraPacket& record, ForgedSource source) {
  UniqueFd sock(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (source == ForgedSource::kRecordsAddress) {
    const sockaddr_in from = MakeSocketAddress(record.Get(fields::ipAddr), 0);
    // A sender that cannot bind sends nothing, which the test then misses.
    if (::bind(sock.Get(), reinterpret_cast<const sockaddr*>(&from), sizeof from) != 0) return UniqueFd();
  }
  return sock;
}

}  // namespace

void ForgedReplies::Run(const std::stop_token& stop, const std::vector<CameraPacket>& records, std::uint16_t replyPort,
                        ForgedSource source) {
  std::vector<UniqueFd> senders;
  for (const CameraPacket& record : records) senders.push_back(SenderFor(record, source));
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(replyPort);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::unique_lock lock(m_mutex);
  do {
    for (std::size_t i = 0; i < records.size(); ++i) {
      ::sendto(senders[i].Get(), records[i].bytes.data(), records[i].bytes.size(), 0,
               reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }
    // Woken at once by the stop request; the pause only paces the rounds.
  } while (!m_wake.wait_for(lock, stop, std::chrono::milliseconds(50), [&stop] { return stop.stop_requested(); }));
}

}  // namespace norvane::testing

// Plays a hostile host on the network: fires malformed datagrams and replies
// from made-up cameras at the reply port, at a steady rate, on its own thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <thread>

#include "base/Addresses.h"

namespace norvane::testing {

struct FloodPlan {
  int malformed = 10'000;      // wrong lengths, magic, opcode, truncated, random bytes
  int madeUpCameras = 10'000;  // well-formed replies with random MAC addresses
  int perSecond = 2'000;       // datagrams of both kinds together
  std::uint16_t replyPort = 59164;
  // The address its datagrams come from; unset, the one the kernel picks.
  std::optional<Ipv4Octets> from;
};

class FloodSender {
 public:
  explicit FloodSender(const FloodPlan& plan);
  ~FloodSender();  // stops and joins
  FloodSender(const FloodSender&) = delete;
  FloodSender& operator=(const FloodSender&) = delete;

  bool Done() const { return m_done; }
  int Sent() const { return m_sent; }

 private:
  void Run(FloodPlan plan);

  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_done{false};
  std::atomic<int> m_sent{0};
  std::thread m_thread;
};

}  // namespace norvane::testing

// Plays a neighbour that forges a camera's write progress: sends one
// percentage to the progress port on the loopback address every 50 ms, from a
// source address of the test's choosing (a camera's own, say) and one port, on
// its own thread until destroyed.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "base/Addresses.h"

namespace norvane::testing {

class ForgedProgress {
 public:
  ForgedProgress(Ipv4Octets from, std::uint8_t percent, std::uint16_t progressPort = 59165);
  ~ForgedProgress();  // stops and joins
  ForgedProgress(const ForgedProgress&) = delete;
  ForgedProgress& operator=(const ForgedProgress&) = delete;

 private:
  void Run(const std::stop_token& stop, Ipv4Octets from, std::uint8_t percent, std::uint16_t progressPort);

  std::mutex m_mutex;
  std::condition_variable_any m_wake;
  std::jthread m_thread;
};

}  // namespace norvane::testing

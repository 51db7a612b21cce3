// Plays a host that answers the camera search with records of its own making:
// sends them to the reply port on the loopback address, all of them every
// 50 ms, on its own thread until destroyed, so that a scan running meanwhile
// hears each one. They come from one address of the host's choosing, or each
// from the address its record names, as cameras of their own would send them
// (inside a private namespace every 127.0.0.0/8 address is the host's).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "discovery/CameraPacket.h"

namespace norvane::testing {

enum class ForgedSource { kAnyAddress, kRecordsAddress };

class ForgedReplies {
 public:
  explicit ForgedReplies(std::vector<CameraPacket> records, std::uint16_t replyPort = 59164,
                         ForgedSource source = ForgedSource::kAnyAddress);
  ~ForgedReplies();  // stops and joins
  ForgedReplies(const ForgedReplies&) = delete;
  ForgedReplies& operator=(const ForgedReplies&) = delete;

 private:
  void Run(const std::stop_token& stop, const std::vector<CameraPacket>& records, std::uint16_t replyPort,
           ForgedSource source);

  std::mutex m_mutex;
  std::condition_variable_any m_wake;
  std::jthread m_thread;
};

}  // namespace norvane::testing

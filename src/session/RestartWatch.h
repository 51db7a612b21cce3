// Whether cameras restarted after a reboot or factory reset command, judged by
// their replies to the searches that follow it: by the run time a camera
// reports, or, for a camera that reports none, by its going silent and
// answering again.
#pragma once

#include <chrono>
#include <map>
#include <vector>

#include "discovery/CameraPacket.h"

namespace norvane {

class RestartWatch {
 public:
  using Clock = std::chrono::steady_clock;

  // Searches in a row that a camera without a run time must leave unanswered
  // to count as restarting: 0.9 s at the scan's 300 ms period. A camera that
  // keeps answering does not leave that many: replies are not lost on loopback
  // and seldom three in a row on a working network, and a late scan tick is
  // followed by one on time, so four searches span at least 600 ms, longer
  // than any reply takes. A real camera's restart takes many seconds.
  static constexpr int kSilentSearches = 3;
  // The run time counts whole seconds, and the camera's second need not start
  // with ours.
  static constexpr std::uint32_t kRunTimeSlack = 2;

  // `before` holds the cameras' records from before the command, which was sent at `sentAt`.
  RestartWatch(const std::vector<CameraPacket>& before, Clock::time_point sentAt);

  // A search reply arrived at `at`, when `searchesSent` searches had been sent
  // since the command (0: none yet, the reply answers an earlier one).
  void OnReply(const CameraPacket& reply, long searchesSent, Clock::time_point at);

  // True once the camera showed that it restarted after the command.
  bool Restarted(const MacBytes& mac) const;

 private:
  struct Camera {
    bool byRunTime = false;
    long lastAnswered = 0;  // searches sent when its latest reply arrived
    bool restarted = false;
  };

  Clock::time_point m_sentAt;
  std::map<MacBytes, Camera> m_cameras;
};

}  // namespace norvane

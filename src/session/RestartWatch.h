// Whether cameras restarted after a command that restarts them (a reboot, a
// factory reset, a firmware write), judged by every sign their replies to
// the searches that follow it give: the run time going back, a gap in their
// answers, and the firmware text changing.
//
// One case cannot be told: a camera that had booted only a moment (within
// kRunTimeSlack seconds of run time) before the command, restarts in less
// than kSilentSearches search periods and comes back reporting the same
// firmware text. Its run time is too near 0 to be seen going back, its
// silence too short to be told from a lost reply, and nothing else in its
// record changes. It is not counted as restarted.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "discovery/CameraPacket.h"

namespace norvane {

class RestartWatch {
 public:
  using Clock = std::chrono::steady_clock;

  // Searches in a row that a camera must leave unanswered to count as
  // restarting: 0.9 s at the scan's 300 ms period. A camera that keeps
  // answering does not leave that many: replies are not lost on loopback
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
    // How many seconds before the command the camera had booted, by the
    // first run time it reported (its record from before, or else its first
    // reply); none while it reported none. A 231-byte reply carries no run
    // time and its zero-filled record reads 0, so 0 counts as none until
    // the camera has reported another.
    std::optional<long long> upBeforeCommand;
    bool reportsRunTime = false;
    std::string firmwareBefore;
    long lastAnswered = 0;  // searches sent when its latest reply arrived
    bool restarted = false;
  };

  Clock::time_point m_sentAt;
  std::map<MacBytes, Camera> m_cameras;
};

}  // namespace norvane

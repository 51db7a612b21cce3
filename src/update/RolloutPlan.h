// How a firmware batch rolls out over its cameras: how many take their image
// at a time, whether one camera goes first alone, and after how many failures
// no further camera starts.
#pragma once

#include <string>

namespace norvane {

struct RolloutPlan {
  // At most this many cameras upload and write at a time; 0: all at once.
  int parallel = 0;
  // One camera first, alone: the others start only once it has written its
  // image and come back running the new firmware.
  bool canary = false;
  // No further camera starts after this many failures; 0: no limit.
  int maxFailures = 0;
};

// "all at once", "3 at a time, one camera first, stop after 2 failures".
std::string DescribePlan(const RolloutPlan& plan);

}  // namespace norvane

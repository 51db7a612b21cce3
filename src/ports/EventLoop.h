// The user-interface thread's loop, as the core sees it: work posted from any
// thread, and periodic timers that call back on the loop's own thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace norvane {

class EventLoop {
 public:
  using Task = std::function<void()>;
  using TimerHandle = std::uintptr_t;  // 0 means "no timer"

  virtual ~EventLoop() = default;

  // Queues `task` to run on the loop's thread. Safe from any thread.
  virtual void Post(Task task) = 0;

  // Starts the periodic timer `id` (a running timer of that id is replaced)
  // and returns a non-zero handle. Loop thread only.
  virtual TimerHandle SetTimer(int id, std::chrono::milliseconds period, Task onTick) = 0;

  // Stops timer `id`; no tick of it runs afterwards. Loop thread only.
  virtual void KillTimer(int id) = 0;

  // Runs the loop, nested when called from a task, until `done()` holds or
  // `limit` has passed; returns `done()`. Loop thread only.
  virtual bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) = 0;

  // The time the loop's timers follow: the steady clock, unless the loop
  // keeps a time of its own (a loop on virtual time). What the core measures
  // against the loop, such as how long a turn of handing over items has run,
  // then follows the same time as its timers.
  virtual std::chrono::steady_clock::time_point Clock() const { return std::chrono::steady_clock::now(); }
};

}  // namespace norvane

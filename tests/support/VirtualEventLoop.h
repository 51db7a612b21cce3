// An event loop on virtual time for unit tests: a 15-second scan runs tick by
// tick in microseconds, in a fixed order, with no real waiting.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>

#include "ports/EventLoop.h"

namespace norvane::testing {

class VirtualEventLoop final : public EventLoop {
 public:
  using Duration = std::chrono::milliseconds;

  void Post(Task task) override;
  TimerHandle SetTimer(int id, Duration period, Task onTick) override;
  void KillTimer(int id) override;

  // Moves virtual time forward by `d`, running posted tasks and every timer
  // tick that falls due on the way, in time order.
  void AdvanceBy(Duration d);
  // Runs the posted tasks (and the tasks they post) without moving time.
  void RunPending();
  // Waits in real time, at most `limit`, until a task is posted (by another
  // thread: work done on a thread of its own), then runs the posted tasks as
  // RunPending does; false when none came. Virtual time stands still.
  bool RunPosted(std::chrono::milliseconds limit);
  // Moves virtual time forward tick by tick until `done()` holds or `limit` has passed.
  bool RunUntil(const std::function<bool()>& done, Duration limit) override;

  Duration Now() const { return m_now; }
  // Virtual time: it stands still while a task or a tick runs.
  std::chrono::steady_clock::time_point Clock() const override { return std::chrono::steady_clock::time_point(m_now); }
  bool IsTimerRunning(int id) const { return m_timers.count(id) != 0; }

 private:
  struct Timer {
    Duration due;
    Duration period;
    std::uint64_t order;  // ties between timers due together go in the order they were set
    Task onTick;
  };

  Duration m_now{0};
  std::uint64_t m_nextOrder = 0;
  std::map<int, Timer> m_timers;
  std::mutex m_taskMutex;
  std::condition_variable m_taskPosted;
  std::deque<Task> m_tasks;
};

}  // namespace norvane::testing

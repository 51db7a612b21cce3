// A real event loop for programs without a window system (the simulator, the
// command-line tools, integration tests): posted tasks, periodic timers and
// readable descriptors, dispatched by poll(2) on the thread that runs it.
#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <mutex>

#include "net/UniqueFd.h"
#include "ports/EventLoop.h"

namespace norvane {

class PollEventLoop final : public EventLoop {
 public:
  using Clock = std::chrono::steady_clock;

  PollEventLoop();
  ~PollEventLoop() override;
  PollEventLoop(const PollEventLoop&) = delete;
  PollEventLoop& operator=(const PollEventLoop&) = delete;

  void Post(Task task) override;
  TimerHandle SetTimer(int id, std::chrono::milliseconds period, Task onTick) override;
  void KillTimer(int id) override;

  // Calls `onReadable` on the loop's thread while `fd` has data. Loop thread only.
  void WatchReadable(int fd, Task onReadable);
  void Unwatch(int fd);

  // Runs until Quit() is called.
  void Run();
  // Makes Run() return; safe from any thread and from inside a task.
  void Quit();
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) override;
  void RunFor(std::chrono::milliseconds duration);

 private:
  struct Timer {
    Clock::time_point due;
    std::chrono::milliseconds period;
    Task onTick;
  };

  void RunOnce(Clock::time_point until);
  void RunPostedTasks();
  void RunDueTimers();

  UniqueFd m_wakeFd;
  std::mutex m_taskMutex;
  std::deque<Task> m_tasks;
  std::atomic<bool> m_quit{false};
  std::map<int, Timer> m_timers;
  std::map<int, Task> m_watches;
};

}  // namespace norvane

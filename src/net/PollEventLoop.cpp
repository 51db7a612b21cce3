/*
 * Turns one thread into an event loop: a round polls the wake descriptor and the watched ones
 * until something is readable or the nearest timer falls due, then runs posted tasks, readable
 * callbacks and due timers, in that order. Run and RunUntil repeat such rounds. Other threads
 * reach in through the locked task queue, the atomic quit flag and the wake descriptor; timers and
 * watches have no lock and belong to the loop's thread.
 */
#include "net/PollEventLoop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace norvane {

PollEventLoop::PollEventLoop() : m_wakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (!m_wakeFd) {
    throw std::runtime_error(std::string("eventfd: ") + std::strerror(errno));
  }
}

PollEventLoop::~PollEventLoop() = default;

void PollEventLoop::Post(Task task) {
  {
    std::lock_guard lock(m_taskMutex);
    m_tasks.push_back(std::move(task));
  }
  const std::uint64_t one = 1;
  // A full counter still leaves the descriptor readable, so a failed write loses nothing.
  [[maybe_unused]] ssize_t written = ::write(m_wakeFd.Get(), &one, sizeof one);
}

EventLoop::TimerHandle PollEventLoop::SetTimer(int id, std::chrono::milliseconds period, Task onTick) {
  m_timers[id] = Timer{Clock::now() + period, period, std::move(onTick)};
  return static_cast<TimerHandle>(id);
}

void PollEventLoop::KillTimer(int id) { m_timers.erase(id); }

void PollEventLoop::WatchReadable(int fd, Task onReadable) { m_watches[fd] = std::move(onReadable); }

void PollEventLoop::Unwatch(int fd) { m_watches.erase(fd); }

void PollEventLoop::Run() {
  m_quit = false;
  while (!m_quit) RunOnce(Clock::time_point::max());
}

void PollEventLoop::Quit() {
  m_quit = true;
  Post([] {});  // wakes a poll that is waiting
}

bool PollEventLoop::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto until = Clock::now() + timeout;
  m_quit = false;
  while (!done() && !m_quit && Clock::now() < until) RunOnce(until);
  return done();
}

void PollEventLoop::RunFor(std::chrono::milliseconds duration) {
  RunUntil([] { return false; }, duration);
}

void PollEventLoop::RunOnce(Clock::time_point until) {
  Clock::time_point wakeAt = until;
  for (const auto& [id, timer] : m_timers) wakeAt = std::min(wakeAt, timer.due);

  int timeoutMs = -1;
  if (wakeAt != Clock::time_point::max()) {
    // Rounded up, as 0.4 ms cut to 0 would make poll spin until the timer is due. A wait over
    // 60,000 ms is split: 90 s left gives a round of 60 s, then one of 30 s.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(wakeAt - Clock::now());
    timeoutMs = static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, 60'000));
  }

  std::vector<pollfd> fds;
  fds.reserve(m_watches.size() + 1);
  fds.push_back({m_wakeFd.Get(), POLLIN, 0});
  for (const auto& [fd, task] : m_watches) fds.push_back({fd, POLLIN, 0});

  const int ready = ::poll(fds.data(), fds.size(), timeoutMs);
  if (ready < 0 && errno != EINTR) {
    throw std::runtime_error(std::string("poll: ") + std::strerror(errno));
  }

  // Emptied before the queue is taken, so a Post after the swap makes the descriptor readable
  // again and wakes the next round.
  if (ready > 0 && (fds[0].revents & POLLIN)) {
    std::uint64_t count = 0;
    [[maybe_unused]] ssize_t got = ::read(m_wakeFd.Get(), &count, sizeof count);
  }
  RunPostedTasks();

  if (ready > 0) {
    for (std::size_t i = 1; i < fds.size(); ++i) {
      if (fds[i].revents == 0) continue;
      // A task may have unwatched the descriptor in the meantime.
      auto it = m_watches.find(fds[i].fd);
      if (it == m_watches.end()) continue;
      // A copy, since the callback may unwatch its own descriptor and so destroy the stored
      // function while it runs.
      Task onReadable = it->second;
      onReadable();
    }
  }
  RunDueTimers();
}

void PollEventLoop::RunPostedTasks() {
  std::deque<Task> tasks;
  {
    std::lock_guard lock(m_taskMutex);
    // Taken out whole so that tasks run unlocked and may call Post; what they post waits for the
    // next round.
    tasks.swap(m_tasks);
  }
  for (Task& task : tasks) task();
}

void PollEventLoop::RunDueTimers() {
  const auto now = Clock::now();
  std::vector<int> due;
  for (const auto& [id, timer] : m_timers) {
    if (timer.due <= now) due.push_back(id);
  }
  for (int id : due) {
    // An earlier tick may have killed or restarted this timer.
    auto it = m_timers.find(id);
    if (it == m_timers.end() || it->second.due > now) continue;
    Timer& timer = it->second;
    // Like a window timer, a late timer ticks once and does not catch up.
    timer.due += timer.period;
    // With a period of 100 ms, a tick due at 1000 but run at 1350 moves to 1100, still past, and
    // so to 1450.
    if (timer.due <= now) timer.due = now + timer.period;
    Task onTick = timer.onTick;
    onTick();
  }
}

}  // namespace norvane

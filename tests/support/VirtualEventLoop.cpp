#include "VirtualEventLoop.h"

namespace norvane::testing {

void VirtualEventLoop::Post(Task task) {
  {
    std::lock_guard lock(m_taskMutex);
    m_tasks.push_back(std::move(task));
  }
  m_taskPosted.notify_all();
}

bool VirtualEventLoop::RunPosted(std::chrono::milliseconds limit) {
  {
    std::unique_lock lock(m_taskMutex);
    if (!m_taskPosted.wait_for(lock, limit, [this] { return !m_tasks.empty(); })) return false;
  }
  RunPending();
  return true;
}

EventLoop::TimerHandle VirtualEventLoop::SetTimer(int id, Duration period, Task onTick) {
  m_timers[id] = Timer{m_now + period, period, m_nextOrder++, std::move(onTick)};
  return static_cast<TimerHandle>(id);
}

void VirtualEventLoop::KillTimer(int id) { m_timers.erase(id); }

void VirtualEventLoop::RunPending() {
  for (;;) {
    Task task;
    {
      // Released before the task runs, since the task may itself call Post.
      std::lock_guard lock(m_taskMutex);
      if (m_tasks.empty()) return;
      task = std::move(m_tasks.front());
      m_tasks.pop_front();
    }
    task();
  }
}

bool VirtualEventLoop::RunUntil(const std::function<bool()>& done, Duration limit) {
  const Duration end = m_now + limit;
  RunPending();
  while (!done() && m_now < end) {
    Duration next = end;
    for (const auto& [id, timer] : m_timers) next = std::min(next, timer.due);
    AdvanceBy(std::max(next - m_now, Duration(0)));
  }
  return done();
}

void VirtualEventLoop::AdvanceBy(Duration d) {
  const Duration end = m_now + d;
  RunPending();
  for (;;) {
    auto next = m_timers.end();
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
      if (it->second.due > end) continue;
      if (next == m_timers.end() || it->second.due < next->second.due ||
          (it->second.due == next->second.due && it->second.order < next->second.order)) {
        next = it;
      }
    }
    if (next == m_timers.end()) break;
    m_now = next->second.due;
    // Set at 0 with a period of 100 ms, AdvanceBy(250) ticks at 100 and 200 and leaves this at
    // 300.
    next->second.due += next->second.period;
    Task onTick = next->second.onTick;  // the tick may kill or replace its own timer
    onTick();
    RunPending();
  }
  m_now = end;
}

}  // namespace norvane::testing

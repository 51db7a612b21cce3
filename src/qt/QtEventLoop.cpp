#include "qt/QtEventLoop.h"

#include <QEventLoop>
#include <QMetaObject>

namespace norvane::qt {

void QtEventLoop::Post(Task task) {
  QMetaObject::invokeMethod(
      m_context,
      [this, task = std::move(task)] {
        if (events.postedTaskDone.Empty()) return task();
        const auto start = std::chrono::steady_clock::now();
        task();
        events.postedTaskDone.Emit(std::chrono::steady_clock::now() - start);
      },
      Qt::QueuedConnection);
}

EventLoop::TimerHandle QtEventLoop::SetTimer(int id, std::chrono::milliseconds period, Task onTick) {
  auto it = m_timers.find(id);
  if (it == m_timers.end()) {
    auto* timer = new QTimer(m_context);
    timer->setTimerType(Qt::PreciseTimer);
    // The tick looks its task up each time: a tick may replace or kill its own timer.
    QObject::connect(timer, &QTimer::timeout, m_context, [this, id] {
      auto found = m_timers.find(id);
      if (found == m_timers.end() || !found->second.timer->isActive()) return;
      Task onTick = found->second.onTick;
      if (events.timerTickDone.Empty()) return onTick();
      const auto start = std::chrono::steady_clock::now();
      onTick();
      events.timerTickDone.Emit(id, std::chrono::steady_clock::now() - start);
    });
    it = m_timers.emplace(id, Timer{timer, {}}).first;
  }
  it->second.onTick = std::move(onTick);
  it->second.timer->start(period);
  return static_cast<TimerHandle>(id);
}

bool QtEventLoop::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  // The single-shot timer wakes the nested loop when the limit is reached.
  QTimer limitReached;
  limitReached.setSingleShot(true);
  limitReached.start(limit);
  QEventLoop nested;
  while (!done() && limitReached.isActive()) nested.processEvents(QEventLoop::WaitForMoreEvents);
  return done();
}

void QtEventLoop::KillTimer(int id) {
  auto it = m_timers.find(id);
  if (it != m_timers.end()) it->second.timer->stop();
}

}  // namespace norvane::qt

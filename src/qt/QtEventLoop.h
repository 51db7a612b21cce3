// The core's event loop on Qt's: posted work runs on the thread of `context`
// (the user-interface thread), timers are QTimers of that thread.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <map>

#include "base/Signal.h"
#include "ports/EventLoop.h"

namespace norvane::qt {

class QtEventLoop final : public EventLoop {
 public:
  explicit QtEventLoop(QObject* context) : m_context(context) {}

  void Post(Task task) override;
  TimerHandle SetTimer(int id, std::chrono::milliseconds period, Task onTick) override;
  void KillTimer(int id) override;
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) override;

  // For measurements: how long each posted task, and each tick of a timer
  // (by its id), ran; nothing is timed while nobody listens.
  struct Events {
    Signal<std::chrono::nanoseconds> postedTaskDone;
    Signal<int, std::chrono::nanoseconds> timerTickDone;
  };
  Events events;

 private:
  struct Timer {
    QTimer* timer;  // owned by m_context
    Task onTick;
  };
  QObject* m_context;
  std::map<int, Timer> m_timers;
};

}  // namespace norvane::qt

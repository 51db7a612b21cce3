// The core's event loop on Qt's: posted work runs on the thread of `context`
// (the user-interface thread), timers are QTimers of that thread.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <map>

#include "ports/EventLoop.h"

namespace norvane::qt {

class QtEventLoop final : public EventLoop {
 public:
  explicit QtEventLoop(QObject* context) : m_context(context) {}

  void Post(Task task) override;
  TimerHandle SetTimer(int id, std::chrono::milliseconds period, Task onTick) override;
  void KillTimer(int id) override;
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) override;

  // Measurement hooks: when set, told how long each posted task, and each
  // tick of a timer (by its id), ran.
  std::function<void(std::chrono::nanoseconds)> onPostedTaskDone;
  std::function<void(int id, std::chrono::nanoseconds)> onTimerTickDone;

 private:
  struct Timer {
    QTimer* timer;  // owned by m_context
    Task onTick;
  };
  QObject* m_context;
  std::map<int, Timer> m_timers;
};

}  // namespace norvane::qt

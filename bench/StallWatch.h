// A 1 ms heartbeat on the user-interface thread: the longest gap between two
// beats is the longest stall of the event loop. Each stretch of a benchmark
// (a scan, its end, an export, an update) is a phase of its own, with its own
// longest stall, when it came, and how much of it the thread itself ran (the
// rest was a wait for a processor, which the simulator shares).
#pragma once

#include <time.h>

#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

namespace norvane::bench {

class StallWatch {
 public:
  struct Phase {
    std::string name;
    qint64 longestUs = 0;
    qint64 atMs = -1;  // after the clock given to Start
    qint64 threadRanUs = 0;
  };

  // `clock`: the times of the stalls are read from it.
  explicit StallWatch(const QElapsedTimer& clock) : m_clock(clock) {
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Beat(); });
  }

  // Starts a new phase; the stalls from now on are counted in it.
  void Begin(std::string name) {
    m_phases.push_back(Phase{std::move(name)});
    Restart();
    if (!m_timer.isActive()) m_timer.start(1);
  }
  // The phase under way; a synchronous step called between beats ends up in it.
  const Phase& Current() const { return m_phases.back(); }
  const std::vector<Phase>& Phases() const { return m_phases; }
  // Called at every beat with the stall that just ended, for a caller's own figures.
  std::function<void(qint64 stallUs)> onBeat;

 private:
  static qint64 ThreadCpuUs() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<qint64>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
  }
  void Restart() {
    m_cpuAtBeatUs = ThreadCpuUs();
    m_sinceBeat.restart();
  }
  void Beat() {
    const qint64 stallUs = m_sinceBeat.nsecsElapsed() / 1000;
    Phase& phase = m_phases.back();
    if (stallUs > phase.longestUs) {
      phase.longestUs = stallUs;
      phase.atMs = m_clock.isValid() ? m_clock.elapsed() : -1;
      phase.threadRanUs = ThreadCpuUs() - m_cpuAtBeatUs;
    }
    if (onBeat) onBeat(stallUs);
    Restart();
  }

  const QElapsedTimer& m_clock;
  QTimer m_timer;
  QElapsedTimer m_sinceBeat;
  qint64 m_cpuAtBeatUs = 0;
  std::vector<Phase> m_phases;
};

}  // namespace norvane::bench

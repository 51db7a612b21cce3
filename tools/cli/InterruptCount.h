// Ctrl+C while a scan or an update runs, and for an update also SIGTERM and
// SIGHUP (a service manager's stop, a dropped ssh session, a controller's
// time-out), which count as Ctrl+C does. A signal is only counted, so the
// command can end its work in order: a scan prints what it found, an update
// starts no further camera at the first and stops at the second, and writes
// its report either way. A third one ends the program at once.
//
// The handler only counts, notes the first signal and writes to an eventfd
// that the event loop watches (each of these is safe in a signal handler,
// whichever thread the signal reaches); what the command does about it runs
// in the loop, from the eventfd's callback.
#pragma once

#include <functional>

#include "net/PollEventLoop.h"
#include "net/UniqueFd.h"

namespace norvane::cli {

class InterruptCount {
 public:
  enum class Signals {
    kCtrlC,          // SIGINT only
    kCtrlCAndStops,  // SIGINT, SIGTERM and SIGHUP; and SIGPIPE ignored, so that a
                     // write to a closed session fails instead of ending the run
  };
  // Counts the signals from now on. With `loop`, each signal wakes it and
  // runs `onSignal` there.
  explicit InterruptCount(Signals signals = Signals::kCtrlC, PollEventLoop* loop = nullptr,
                          std::function<void()> onSignal = {});
  // Puts back what the signals did before.
  ~InterruptCount();
  InterruptCount(const InterruptCount&) = delete;
  InterruptCount& operator=(const InterruptCount&) = delete;

  int Count() const;
  // The signal that came first (SIGINT, SIGTERM, SIGHUP); 0 while none came.
  int FirstSignal() const;
  // Whether the first signal was a Ctrl+C (SIGINT).
  bool ByCtrlC() const;
  // "Ctrl+C", "SIGTERM", "SIGHUP": the first signal's name for a message.
  const char* FirstSignalName() const;
  // The exit status of a run a signal ended, as a shell reports it: 128 + the signal.
  int ExitStatus() const;

 private:
  PollEventLoop* m_loop;
  std::function<void()> m_onSignal;
  UniqueFd m_wake;
  int m_installed = 0;  // how many of the signals have handlers
};

}  // namespace norvane::cli

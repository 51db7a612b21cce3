// The signals a long-running watch answers: SIGTERM (how a service manager
// stops it) and Ctrl+C end it at once, SIGHUP asks it to reopen its outputs
// (after a log rotation moved its events file away). The handlers only note
// the signal and wake the event loop, whichever thread the signal reached.
#pragma once

#include "net/PollEventLoop.h"
#include "net/UniqueFd.h"

namespace norvane::cli {

class WatchSignals {
 public:
  explicit WatchSignals(PollEventLoop& loop);
  // Puts back what the signals did before.
  ~WatchSignals();
  WatchSignals(const WatchSignals&) = delete;
  WatchSignals& operator=(const WatchSignals&) = delete;

  bool StopAsked() const;
  // Whether SIGHUP came since the last call.
  bool TakeReopen();

 private:
  PollEventLoop& m_loop;
  UniqueFd m_wake;
};

}  // namespace norvane::cli

// Ctrl+C while a scan or an update runs. The signal is only counted, so the
// command can end its work in order: a scan prints what it found, an update
// starts no further camera at the first and stops at the second, and writes
// its report either way. A third Ctrl+C ends the program at once.
#pragma once

namespace norvane::cli {

class InterruptCount {
 public:
  // Counts SIGINT from now on.
  InterruptCount();
  // Puts back what SIGINT did before.
  ~InterruptCount();
  InterruptCount(const InterruptCount&) = delete;
  InterruptCount& operator=(const InterruptCount&) = delete;

  int Count() const;
};

}  // namespace norvane::cli

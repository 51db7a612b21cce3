// watch: scans again and again and tells each change as one JSON line, keeping
// the inventory current and, when asked, a metrics file for Prometheus.
#pragma once

#include <chrono>
#include <string>

#include "Commands.h"
#include "net/PollEventLoop.h"

namespace norvane::cli {

struct WatchOptions {
  std::chrono::milliseconds every{60'000};  // from one scan's start to the next's
  int goneAfter = 3;                        // scans missed in a row before a camera is gone
  std::string eventsPath;                   // empty: standard output
  std::string metricsPath;                  // empty: none
};

// Runs until SIGTERM or Ctrl+C (exit 0) or a search that cannot start (1).
int RunWatch(CameraSession& session, PollEventLoop& loop, const Request& request, const WatchOptions& options);

}  // namespace norvane::cli

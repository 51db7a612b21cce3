// The figures of a watch's latest scan in the Prometheus text format, for the
// node exporter's textfile collector: the cameras that answered, how many carry
// each health flag, how many run each firmware text, how long the scan took,
// when it ended, how many cameras are gone, how many addresses flood, and how
// many event lines could not be written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "inventory/Inventory.h"

namespace norvane {

struct WatchFigures {
  const std::vector<SeenCamera>* seen = nullptr;
  double scanSeconds = 0;
  InventoryTime endedAt = 0;
  std::size_t gone = 0;
  std::uint64_t scans = 0;          // whole scans since the watch started
  std::uint64_t writeErrors = 0;    // event lines lost since the watch started: the system refused to write them
  std::size_t floodingSources = 0;  // addresses of the latest scan that answered for more MAC addresses than cameras do
};

std::string PrometheusMetrics(const WatchFigures& figures);

// A label value as the text format quotes it: backslash, double quote and line
// feed escaped. A camera's firmware text is whatever it sent.
std::string PrometheusLabelValue(const std::string& text);

}  // namespace norvane

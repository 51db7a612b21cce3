// This process's memory as the kernel counts it, for the benchmarks' figures.
#pragma once

#include <fstream>
#include <string>

namespace norvane::bench {

struct ProcessMemory {
  long peakKiB = 0;      // VmHWM: the most resident memory so far
  long residentKiB = 0;  // VmRSS: resident now
};

inline ProcessMemory ReadProcessMemory() {
  ProcessMemory memory;
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) memory.peakKiB = std::stol(line.substr(6));
    if (line.rfind("VmRSS:", 0) == 0) memory.residentKiB = std::stol(line.substr(6));
  }
  return memory;
}

}  // namespace norvane::bench

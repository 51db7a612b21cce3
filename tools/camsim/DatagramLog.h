// Writes one JSON line per datagram the fleet receives, so that tests can check
// exactly what the system sent; other events (uploads) add lines of their own.
#pragma once

#include <cstdio>
#include <span>
#include <string>

#include "CameraFleet.h"

namespace norvane::camsim {

class DatagramLog {
 public:
  // Opens `path` for appending; IsOpen() tells whether that worked.
  explicit DatagramLog(const std::string& path);
  ~DatagramLog();
  DatagramLog(const DatagramLog&) = delete;
  DatagramLog& operator=(const DatagramLog&) = delete;

  bool IsOpen() const { return m_file != nullptr; }

  void Write(std::span<const std::uint8_t> datagram, const std::string& from, const DatagramOutcome& outcome,
             const CameraFleet& fleet, double elapsedMs);
  // Appends `json`, one object's text, as a line of its own.
  void WriteLine(const std::string& json);

 private:
  std::FILE* m_file = nullptr;
};

}  // namespace norvane::camsim

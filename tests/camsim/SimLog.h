// Reads the simulator's JSON log while it runs. Waiting for a line watches the
// file with inotify, so a test wakes as soon as the line is written.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace norvane::camsim::testing {

class SimLog {
 public:
  // Makes a new, empty log file for one simulator run.
  SimLog();
  ~SimLog();
  SimLog(const SimLog&) = delete;
  SimLog& operator=(const SimLog&) = delete;

  const std::string& Path() const { return m_path; }

  std::vector<nlohmann::json> Lines() const;
  // The lines whose "event" is `event`.
  std::vector<nlohmann::json> Events(const std::string& event) const;
  // Waits until a line satisfies `wanted` and returns it; nothing when the guard ran out.
  std::optional<nlohmann::json> WaitFor(const std::function<bool(const nlohmann::json&)>& wanted) const;
  // Waits until `count` lines satisfy `wanted` and returns them all, in order.
  std::optional<std::vector<nlohmann::json>> WaitForCount(const std::function<bool(const nlohmann::json&)>& wanted,
                                                          std::size_t count) const;

 private:
  std::string m_path;
};

}  // namespace norvane::camsim::testing

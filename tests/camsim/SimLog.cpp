/*
 * Gives one simulator run a temporary log file and reads it back as JSON while the run goes on.
 * Each look parses the whole file again and filters the result, with no reading position kept, so
 * a wait also finds lines written before it began. Waiting for one line is waiting for a count of
 * one. The file is removed with the object, which must therefore outlive the simulator's use of
 * it.
 */
#include "SimLog.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "UploadTestNetwork.h"
#include "net/UniqueFd.h"

namespace norvane::camsim::testing {

SimLog::SimLog() {
  std::string pattern = ::testing::TempDir() + "camsim-log-XXXXXX";
  // mkstemp writes the real name over the X's in `pattern`, so the path is taken from it
  // afterwards.
  const int fd = ::mkstemp(pattern.data());
  if (fd >= 0) ::close(fd);
  m_path = pattern;
}

SimLog::~SimLog() { ::unlink(m_path.c_str()); }

std::vector<nlohmann::json> SimLog::Lines() const {
  std::vector<nlohmann::json> lines;
  std::ifstream file(m_path);
  std::string line;
  while (std::getline(file, line)) {
    // A line still being written has no line end yet and does not parse.
    auto parsed = nlohmann::json::parse(line, nullptr, false);
    if (!parsed.is_discarded()) lines.push_back(std::move(parsed));
  }
  return lines;
}

std::vector<nlohmann::json> SimLog::Events(const std::string& event) const {
  std::vector<nlohmann::json> found;
  for (nlohmann::json& line : Lines()) {
    if (line.value("event", "") == event) found.push_back(std::move(line));
  }
  return found;
}

std::optional<nlohmann::json> SimLog::WaitFor(const std::function<bool(const nlohmann::json&)>& wanted) const {
  auto found = WaitForCount(wanted, 1);
  if (!found) return std::nullopt;
  return std::move(found->front());
}

std::optional<std::vector<nlohmann::json>> SimLog::WaitForCount(
    const std::function<bool(const nlohmann::json&)>& wanted, std::size_t count) const {
  UniqueFd watch(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
  ::inotify_add_watch(watch.Get(), m_path.c_str(), IN_MODIFY);
  // Set once, so unrelated lines that wake the loop do not extend the wait.
  const auto giveUp = std::chrono::steady_clock::now() + kPatience;
  for (;;) {
    // Looking after the watch is set up cannot miss a line written in between.
    std::vector<nlohmann::json> found;
    for (nlohmann::json& line : Lines()) {
      if (wanted(line)) found.push_back(std::move(line));
    }
    if (found.size() >= count) return found;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - std::chrono::steady_clock::now());
    pollfd fd{watch.Get(), POLLIN, 0};
    // The time left is checked before poll, which would take a negative timeout as waiting
    // forever.
    if (left.count() <= 0 || ::poll(&fd, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
    char events[4096];
    // Unread events would keep the descriptor readable, and poll would return at once in a busy
    // loop.
    [[maybe_unused]] const ssize_t drained = ::read(watch.Get(), events, sizeof events);
  }
}

}  // namespace norvane::camsim::testing

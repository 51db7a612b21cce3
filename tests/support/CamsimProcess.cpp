/*
 * Starts the simulator with its standard output on a pipe and blocks until the text "ready" and a
 * newline have come through. The constructor reports failure through m_error rather than by
 * throwing, so a test checks Error() first. Stop() signals the child, reaps it and then collects
 * the rest of its output; the destructor goes through Stop() too.
 */
#include "CamsimProcess.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cstring>

extern char** environ;

namespace norvane::testing {

CamsimProcess::CamsimProcess(const std::vector<std::string>& args) : CamsimProcess(args, {}) {}

CamsimProcess::CamsimProcess(const std::vector<std::string>& args, const std::vector<std::string>& launcher) {
  int pipeFds[2];
  // Close-on-exec keeps the pipe's own descriptors out of the child; the copy that dup2 makes as
  // its stdout does not carry the flag.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
    m_error = "pipe failed";
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);

  std::vector<std::string> argvStrings = launcher;
  argvStrings.push_back(NORVANE_CAMSIM_PATH);
  argvStrings.insert(argvStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : argvStrings) argv.push_back(s.data());
  argv.push_back(nullptr);

  // posix_spawn does not search PATH, so the launcher's first element must be a path.
  const int rc = ::posix_spawn(&m_pid, argvStrings.front().c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  m_stdout = pipeFds[0];
  if (rc != 0) {
    m_pid = -1;
    m_error = std::string("cannot start the simulator: ") + std::strerror(rc);
    return;
  }

  // Wait for the ready line, at most a generous few seconds on a loaded machine.
  std::string& output = m_output;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (output.find("ready\n") == std::string::npos) {
    if (std::chrono::steady_clock::now() > giveUp) {
      m_error = "the simulator did not get ready: " + output;
      return;
    }
    pollfd fd{m_stdout, POLLIN, 0};
    // Wakes at least every 100 ms, so a silent child still meets the deadline.
    if (::poll(&fd, 1, 100) <= 0) continue;
    char buffer[256];
    const ssize_t n = ::read(m_stdout, buffer, sizeof buffer);
    if (n <= 0) {
      m_error = "the simulator ended before it was ready: " + output;
      return;
    }
    output.append(buffer, static_cast<std::size_t>(n));
  }
}

int CamsimProcess::Stop() {
  if (m_pid <= 0) return -1;
  ::kill(m_pid, SIGTERM);
  int status = 0;
  ::waitpid(m_pid, &status, 0);
  // Makes a second Stop(), such as the destructor's, return -1 without signalling a reused id.
  m_pid = -1;
  char buffer[256];
  ssize_t n;
  while ((n = ::read(m_stdout, buffer, sizeof buffer)) > 0) m_output.append(buffer, static_cast<std::size_t>(n));
  return status;
}

CamsimProcess::~CamsimProcess() {
  Stop();
  if (m_stdout >= 0) ::close(m_stdout);
}

}  // namespace norvane::testing

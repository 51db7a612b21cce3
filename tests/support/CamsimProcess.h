// Runs norvane-camsim as a child process for the length of a test: started with
// the given options, ready once it has printed its ready line, stopped and
// reaped on destruction.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace norvane::testing {

class CamsimProcess {
 public:
  explicit CamsimProcess(const std::vector<std::string>& args);
  // Started through `launcher` (a command that runs the program after it, such
  // as FarNamespace::Enter(), which must replace itself with the simulator so
  // that stopping reaches it).
  CamsimProcess(const std::vector<std::string>& args, const std::vector<std::string>& launcher);
  ~CamsimProcess();
  CamsimProcess(const CamsimProcess&) = delete;
  CamsimProcess& operator=(const CamsimProcess&) = delete;

  // Empty when the simulator said it was ready, else what went wrong.
  const std::string& Error() const { return m_error; }
  // Stops the simulator (SIGTERM) and returns its exit status.
  int Stop();
  // Everything it printed: the ready line, and after Stop() its closing line.
  const std::string& Output() const { return m_output; }
  // Its process id while it runs (for figures such as its CPU time); -1 after Stop().
  pid_t Pid() const { return m_pid; }

 private:
  pid_t m_pid = -1;
  int m_stdout = -1;
  std::string m_error;
  std::string m_output;
};

}  // namespace norvane::testing

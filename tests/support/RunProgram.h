// Runs a program to its end and keeps what it printed, for tests of the
// command-line tools.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace norvane::testing {

struct ProgramResult {
  int exitCode = -1;  // -1 when it did not end normally
  std::string out;
  std::string err;
};

ProgramResult RunProgram(const std::string& path, const std::vector<std::string>& args);
// The same with `input` on its standard input (closed after it).
ProgramResult RunProgram(const std::string& path, const std::vector<std::string>& args, const std::string& input);
// The same, sending the program Ctrl+C (SIGINT) once each moment holds, in
// turn: moments[0] is asked until it holds, then moments[1], and so on.
ProgramResult RunProgramInterrupted(const std::string& path, const std::vector<std::string>& args,
                                    const std::vector<std::function<bool()>>& moments);

// A moment to send the program a signal: `when` is asked, with what the
// program has printed on standard output so far, until it holds (it may act
// on the world then, e.g. stop a camera); `signal` 0 sends nothing.
struct SignalMoment {
  std::function<bool(const std::string& out)> when;
  int signal = 0;
};
// Runs the program to its end, going through the moments in turn.
ProgramResult RunProgramSignalled(const std::string& path, const std::vector<std::string>& args,
                                  const std::vector<SignalMoment>& moments);

}  // namespace norvane::testing

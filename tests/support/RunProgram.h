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

}  // namespace norvane::testing

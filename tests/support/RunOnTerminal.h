// Runs a program to its end on a pseudo-terminal, as an operator's terminal
// would run it, and keeps what it printed: for tests of what a command-line
// tool writes when its output is a terminal rather than a file or a pipe.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "RunProgram.h"

namespace norvane::testing {

// Standard input, output and error are the terminal, so `out` holds both
// streams as they were printed, and `err` stays empty. The terminal passes the
// bytes as written (no "\n" to "\r\n" and no echo), so `out` holds exactly
// what the program wrote.
// The terminal has `rows` and `columns` (50 by 200 unless told).
ProgramResult RunProgramOnTerminal(const std::string& path, const std::vector<std::string>& args, int rows = 50,
                                   int columns = 200);

// Each "move the cursor up N lines" (ESC [ N A) in what a program wrote to a
// terminal: where it starts, how many bytes it takes, and N.
struct CursorUp {
  std::size_t position;
  std::size_t length;
  int lines;
};
std::vector<CursorUp> FindCursorUps(std::string_view text);

}  // namespace norvane::testing

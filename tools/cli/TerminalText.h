// What the tool prints on a terminal: every text it did not make itself (a
// camera's text, a file name, a message naming a path or a process) escaped
// for display, so that nothing in it can drive the terminal or reorder what is
// read. To a file or a pipe the texts go exact, for the script that reads them.
#pragma once

#include <string>
#include <string_view>

namespace norvane::cli {

bool StdoutIsTerminal();
bool StderrIsTerminal();

struct TerminalSize {
  int rows = 24;
  int columns = 80;
};
// The size of the terminal standard output goes to; 24 rows of 80 columns
// when the terminal does not say.
TerminalSize StdoutTerminalSize();

// A text for one line of standard output or standard error: escaped (a line
// break included) when the stream is a terminal, as it is otherwise.
// A line on standard error, when it is a terminal, that says what the tool
// waits for; cleared when the wait is over. Nothing off a terminal.
class WaitingLine {
 public:
  explicit WaitingLine(const std::string& text);
  ~WaitingLine();
  WaitingLine(const WaitingLine&) = delete;
  WaitingLine& operator=(const WaitingLine&) = delete;
};

std::string ForStdout(std::string_view text);
std::string ForStderr(std::string_view text);

}  // namespace norvane::cli

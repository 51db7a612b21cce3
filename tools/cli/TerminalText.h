// What the tool prints on a terminal: every text it did not make itself (a
// camera's text, a file name, a message naming a path or a process) escaped
// for display, so that nothing in it can drive the terminal or reorder what is
// read. To a file or a pipe the texts go exact, for the script that reads them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace norvane::cli {

bool StdoutIsTerminal();
bool StderrIsTerminal();
// Colour for a stream that is a terminal, unless NO_COLOR is set (to anything).
bool ColourOnStdout();
bool ColourOnStderr();
// `text` in red (failures) or green (success) where `colour`, as it is otherwise.
std::string Red(const std::string& text, bool colour);
std::string Green(const std::string& text, bool colour);

struct TerminalSize {
  int rows = 24;
  int columns = 80;
};
// The size of the terminal standard output goes to; 24 rows of 80 columns
// when the terminal does not say.
TerminalSize StdoutTerminalSize();
// The columns of the terminal standard output goes to, as a person may have
// set them: COLUMNS when it is a number above 0, else the terminal's own.
std::size_t TerminalColumns();

// How much the tool says besides its errors: -q nothing else (and no
// result on standard output), -v the steps too, on a terminal or not.
enum class Verbosity { kQuiet, kNormal, kVerbose };
void SetVerbosity(Verbosity verbosity);
Verbosity CurrentVerbosity();

// A line on standard error, when it is a terminal, that says what the tool
// waits for; cleared when the wait is over. Off a terminal nothing, unless
// verbose: then a plain line; with -q nothing anywhere.
class WaitingLine {
 public:
  explicit WaitingLine(const std::string& text);
  // Says it anew on a terminal (how far the wait is); nothing elsewhere.
  void Update(const std::string& text) const;
  ~WaitingLine();
  WaitingLine(const WaitingLine&) = delete;
  WaitingLine& operator=(const WaitingLine&) = delete;
};

// A text for one line of standard output or standard error: escaped (a line
// break included) when the stream is a terminal, as it is otherwise.
std::string ForStdout(std::string_view text);
std::string ForStderr(std::string_view text);

}  // namespace norvane::cli

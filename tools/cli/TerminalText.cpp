/*
 * Shapes the tool's text by where each stream goes. Whether standard output or standard error is a
 * terminal is asked of the system once, at the first call, and kept; escaping, colour and the
 * waiting line follow that answer, so a stream redirected later is not noticed. The waiting line
 * also reads g_verbosity, which must be set before the line is made.
 */
#include "TerminalText.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "base/DisplayText.h"

namespace norvane::cli {

bool StdoutIsTerminal() {
  static const bool terminal = ::isatty(STDOUT_FILENO) == 1;
  return terminal;
}

bool StderrIsTerminal() {
  static const bool terminal = ::isatty(STDERR_FILENO) == 1;
  return terminal;
}

namespace {

bool NoColourAsked() {
  const char* noColour = std::getenv("NO_COLOR");
  return noColour != nullptr && *noColour != '\0';
}

}  // namespace

bool ColourOnStdout() { return StdoutIsTerminal() && !NoColourAsked(); }
bool ColourOnStderr() { return StderrIsTerminal() && !NoColourAsked(); }

std::string Red(const std::string& text, bool colour) { return colour ? "\x1b[31m" + text + "\x1b[0m" : text; }
std::string Green(const std::string& text, bool colour) { return colour ? "\x1b[32m" + text + "\x1b[0m" : text; }

TerminalSize StdoutTerminalSize() {
  winsize size{};
  // A terminal that reports 0 rows or columns counts as silent too: the braces give TerminalSize's
  // own defaults.
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return {};
  return {size.ws_row, size.ws_col};
}

std::size_t TerminalColumns() {
  if (const char* columns = std::getenv("COLUMNS"); columns != nullptr && *columns != '\0') {
    char* end = nullptr;
    const long width = std::strtol(columns, &end, 10);
    // The whole text has to be a number: "120" is taken, "120x" and "0" fall through to the
    // terminal's width.
    if (*end == '\0' && width > 0) return static_cast<std::size_t>(width);
  }
  return static_cast<std::size_t>(StdoutTerminalSize().columns);
}

namespace {
Verbosity g_verbosity = Verbosity::kNormal;
}  // namespace

void SetVerbosity(Verbosity verbosity) { g_verbosity = verbosity; }
Verbosity CurrentVerbosity() { return g_verbosity; }

WaitingLine::WaitingLine(const std::string& text) {
  if (g_verbosity == Verbosity::kQuiet) return;
  if (StderrIsTerminal()) {
    // Back to column 1 and clear the row, so a shorter text leaves no tail of a longer one;
    // without a line break, Update and the destructor find the same row again.
    std::fprintf(stderr, "\r\x1b[2K%s", text.c_str());
  } else if (g_verbosity == Verbosity::kVerbose) {
    std::fprintf(stderr, "norvane-cli: %s\n", text.c_str());
  }
  std::fflush(stderr);
}

void WaitingLine::Update(const std::string& text) const {
  if (g_verbosity == Verbosity::kQuiet || !StderrIsTerminal()) return;
  std::fprintf(stderr, "\r\x1b[2K%s", text.c_str());
  std::fflush(stderr);
}

WaitingLine::~WaitingLine() {
  if (g_verbosity == Verbosity::kQuiet || !StderrIsTerminal()) return;
  std::fprintf(stderr, "\r\x1b[2K");
  std::fflush(stderr);
}

std::string ForStdout(std::string_view text) { return StdoutIsTerminal() ? EscapeForDisplay(text) : std::string(text); }

std::string ForStderr(std::string_view text) { return StderrIsTerminal() ? EscapeForDisplay(text) : std::string(text); }

}  // namespace norvane::cli

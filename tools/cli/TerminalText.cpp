#include "TerminalText.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>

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

TerminalSize StdoutTerminalSize() {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return {};
  return {size.ws_row, size.ws_col};
}

WaitingLine::WaitingLine(const std::string& text) {
  if (!StderrIsTerminal()) return;
  std::fprintf(stderr, "\r\x1b[2K%s", text.c_str());
  std::fflush(stderr);
}

WaitingLine::~WaitingLine() {
  if (!StderrIsTerminal()) return;
  std::fprintf(stderr, "\r\x1b[2K");
  std::fflush(stderr);
}

std::string ForStdout(std::string_view text) { return StdoutIsTerminal() ? EscapeForDisplay(text) : std::string(text); }

std::string ForStderr(std::string_view text) { return StderrIsTerminal() ? EscapeForDisplay(text) : std::string(text); }

}  // namespace norvane::cli

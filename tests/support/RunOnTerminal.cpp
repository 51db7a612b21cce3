#include "RunOnTerminal.h"

#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace norvane::testing {

ProgramResult RunProgramOnTerminal(const std::string& path, const std::vector<std::string>& args, int rows,
                                   int columns) {
  ProgramResult result;
  // Everything the child needs is made before the fork: a test process has
  // threads, so the child may only call async-signal-safe functions.
  std::vector<std::string> strings{path};
  strings.insert(strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  termios raw{};
  ::cfmakeraw(&raw);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);

  int terminal = -1;
  const pid_t pid = ::forkpty(&terminal, nullptr, &raw, &size);
  if (pid < 0) return result;
  if (pid == 0) {
    ::execv(path.c_str(), argv.data());
    ::_exit(127);
  }
  // Read until the program's side is closed: EIO once it has ended.
  for (;;) {
    char buffer[4096];
    const ssize_t n = ::read(terminal, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    result.out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(terminal);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

std::vector<CursorUp> FindCursorUps(std::string_view text) {
  std::vector<CursorUp> moves;
  for (std::size_t at = text.find("\x1b["); at != std::string_view::npos; at = text.find("\x1b[", at + 1)) {
    std::size_t end = at + 2;
    int lines = 0;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') lines = lines * 10 + (text[end++] - '0');
    if (end > at + 2 && end < text.size() && text[end] == 'A') moves.push_back({at, end + 1 - at, lines});
  }
  return moves;
}

}  // namespace norvane::testing

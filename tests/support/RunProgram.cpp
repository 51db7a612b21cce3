/*
 * Spawns a program with a pipe on each of its three standard streams and collects its exit code
 * and both outputs. The public calls all end in one Run and differ only in the input and the
 * signal moments they hand it. Run serves the three pipes from a single poll loop until both
 * outputs have ended, and only then waits for the exit status. The moments are asked inside that
 * loop, so a moment that takes long also holds up the reading.
 */
#include "RunProgram.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace norvane::testing {

ProgramResult RunProgram(const std::string& path, const std::vector<std::string>& args) {
  return RunProgram(path, args, std::string());
}

namespace {

ProgramResult Run(const std::string& path, const std::vector<std::string>& args, const std::string& input,
                  const std::vector<SignalMoment>& moments);

}  // namespace

ProgramResult RunProgram(const std::string& path, const std::vector<std::string>& args, const std::string& input) {
  return Run(path, args, input, {});
}

ProgramResult RunProgramInterrupted(const std::string& path, const std::vector<std::string>& args,
                                    const std::vector<std::function<bool()>>& moments) {
  std::vector<SignalMoment> interrupts;
  for (const std::function<bool()>& moment : moments) {
    // The output so far is ignored here, and the moment is copied into the wrapper, so the new
    // list does not depend on the caller's.
    interrupts.push_back({[moment](const std::string&) { return moment(); }, SIGINT});
  }
  return Run(path, args, std::string(), interrupts);
}

ProgramResult RunProgramSignalled(const std::string& path, const std::vector<std::string>& args,
                                  const std::vector<SignalMoment>& moments) {
  return Run(path, args, std::string(), moments);
}

namespace {

ProgramResult Run(const std::string& path, const std::vector<std::string>& args, const std::string& input,
                  const std::vector<SignalMoment>& moments) {
  // A program that ends without reading all its input must not end the test.
  static const bool kPipeSignalIgnored = ::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
  (void)kPipeSignalIgnored;
  ProgramResult result;
  int in[2], out[2], err[2];
  // The child keeps only the dup2 copies, which are not close-on-exec. If it inherited in[1] as
  // well, it would hold its own input open and never see the end of it.
  if (::pipe2(in, O_CLOEXEC) != 0) return result;
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  std::vector<std::string> strings{path};
  strings.insert(strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into `strings`, which must not grow or change until the spawn is done.
  for (std::string& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  // A failed spawn leaves exitCode at -1 and both outputs empty.
  if (rc == 0) {
    // Feed the input while reading both pipes to their end, so neither side
    // blocks on a full pipe.
    std::size_t written = 0;
    pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {in[1], POLLOUT, 0}};
    if (input.empty()) {
      ::close(in[1]);
      // poll passes over a negative descriptor and sets its revents to 0.
      fds[2].fd = -1;
    }
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    std::size_t nextMoment = 0;
    while (open > 0) {
      // While a moment is still to come, the moments are asked every 20 ms.
      if (::poll(fds, 3, nextMoment < moments.size() ? 20 : -1) < 0) break;
      // Asked before this pass reads, so a moment sees the output of earlier passes. At most one
      // moment is passed each time round.
      if (nextMoment < moments.size() && moments[nextMoment].when(result.out)) {
        if (moments[nextMoment].signal != 0) ::kill(pid, moments[nextMoment].signal);
        ++nextMoment;
      }
      if (fds[2].fd >= 0 && fds[2].revents != 0) {
        const ssize_t n = ::write(fds[2].fd, input.data() + written, input.size() - written);
        if (n > 0) written += static_cast<std::size_t>(n);
        // Closing the pipe is what tells the program its input has ended. A failed write, as when
        // the program has closed its input, also ends the feeding.
        if (n <= 0 || written == input.size()) {
          ::close(fds[2].fd);
          fds[2].fd = -1;
        }
      }
      for (int i = 0; i < 2; ++i) {
        // A hang-up sets revents too, so the read below gets its 0 and the end is noticed.
        if (fds[i].fd < 0 || fds[i].revents == 0) continue;
        char buffer[4096];
        const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
        if (n <= 0) {
          fds[i].fd = -1;
          --open;
        } else {
          sinks[i]->append(buffer, static_cast<std::size_t>(n));
        }
      }
    }
    if (fds[2].fd >= 0) ::close(fds[2].fd);  // it ended without reading all its input
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A program ended by a signal has no exit code and keeps the -1.
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  }
  if (rc != 0) ::close(in[1]);
  ::close(out[0]);
  ::close(err[0]);
  return result;
}

}  // namespace

}  // namespace norvane::testing

// Firmware upload at scale, against the simulator: norvane-cli updating N
// cameras at once with one image, next to curl posting the same file to the
// same cameras at once, and the tool's peak memory.
// Run it through scripts/in-private-netns (bench/README.md).
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "CamsimProcess.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Starts a program; its standard output goes to `output` (a file path).
pid_t Spawn(std::vector<std::string> args, const char* output = "/dev/null") {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Waits for every process; returns the largest peak resident size (KiB) and whether all succeeded.
std::pair<long, bool> WaitAll(const std::vector<pid_t>& pids) {
  long peak = 0;
  bool ok = true;
  for (pid_t pid : pids) {
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    peak = std::max(peak, usage.ru_maxrss);
    ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  return {peak, ok};
}

std::string Mac(int camera) {
  char text[18];
  std::snprintf(text, sizeof text, "02:4E:56:00:00:%02X", camera & 0xFF);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Firmware upload scale run"};
  int cameras = 10, megabytes = 64;
  bool curl = true;
  app.add_option("--cameras", cameras);
  app.add_option("--megabytes", megabytes, "Image size in MiB");
  app.add_flag("!--no-curl", curl, "Skip the curl comparison");
  CLI11_PARSE(app, argc, argv);

  const std::string image = "/tmp/norvane-bench-image.bin";
  {
    std::vector<char> bytes(static_cast<std::size_t>(megabytes) << 20);
    std::mt19937_64 random(1);
    for (auto& b : bytes) b = static_cast<char>(random());
    std::ofstream(image, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  norvane::testing::CamsimProcess sim(
      {"--cameras", std::to_string(cameras), "--write-ms", "0", "--lenient-upload"});
  if (!sim.Error().empty()) {
    std::fprintf(stderr, "%s\n", sim.Error().c_str());
    return 1;
  }

  std::vector<std::string> update = {NORVANE_CLI_PATH, "update", "--file", image};
  for (int i = 1; i <= cameras; ++i) update.push_back(Mac(i));
  const char* report = "/tmp/norvane-bench-cli.txt";
  auto start = Clock::now();
  const auto [cliPeak, cliOk] = WaitAll({Spawn(update, report)});
  const double wholeRun = std::chrono::duration<double>(Clock::now() - start).count();
  // The tool's own figure covers the batch alone, without its search before and scan after.
  double cliSeconds = 0;
  std::string line;
  for (std::ifstream in(report); std::getline(in, line);) {
    if (line.find("updated in") != std::string::npos) cliSeconds = std::stod(line.substr(line.rfind("in ") + 3));
  }
  ::unlink(report);

  std::printf("image %d MiB to %d camera(s) at once\n", megabytes, cameras);
  std::printf("norvane-cli update: batch %.2f s (%s; whole run with search and scan %.2f s), peak memory %.1f MiB, %.0f MiB/s in all\n",
              cliSeconds, cliOk ? "all finished" : "NOT all finished", wholeRun, cliPeak / 1024.0,
              megabytes * cameras / cliSeconds);
  if (curl) {
    std::vector<pid_t> pids;
    start = Clock::now();
    for (int i = 1; i <= cameras; ++i) {
      char url[64];
      std::snprintf(url, sizeof url, "http://127.10.0.%d/appupdate.cgi", i);
      pids.push_back(Spawn({"curl", "-sS", "-f", "-o", "/dev/null", "-F", "upfile=@" + image, url}));
    }
    const auto [curlPeak, curlOk] = WaitAll(pids);
    const double curlSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("curl x%d at once:   %.2f s (%s), peak memory of one curl %.1f MiB\n", cameras, curlSeconds,
                curlOk ? "all accepted" : "NOT all accepted", curlPeak / 1024.0);
    std::printf("ratio norvane-cli batch / curl: %.2f\n", cliSeconds / curlSeconds);
  }
  ::unlink(image.c_str());
  return 0;
}

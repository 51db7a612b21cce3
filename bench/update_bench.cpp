// Firmware upload at scale, against the simulator: norvane-cli updating N
// cameras at once with one image, next to curl posting the same file to the
// same cameras at once, the tool's peak memory, and how busy the simulator's
// one thread was. With --runs the whole comparison is repeated and medians
// follow. Run it through scripts/in-private-netns (bench/README.md).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "CamsimProcess.h"
#include "Sha256Stream.h"
#include "update/FirmwareImage.h"

namespace {

using Clock = std::chrono::steady_clock;

// Starts a program; its standard output goes to `output` (a file path). A
// plain fork, not posix_spawn: a child that shares this process's memory until
// it executes (as posix_spawn's does) inherits this process's peak resident
// size into its own, and the peaks reported below would be this bench's.
pid_t Spawn(std::vector<std::string> args, const char* output = "/dev/null") {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  const int out = ::open(output, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (out >= 0) ::dup2(out, STDOUT_FILENO);
  ::execvp(argv[0], argv.data());
  ::_exit(127);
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

// CPU seconds (user and system) a process has used so far.
double CpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The fields after the command name, which may hold blanks, start past its ')'.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i >= 14) ticks += std::stod(field);  // utime, stime
  }
  return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The simulator's SHA-256 alone on one thread, over `bytes` in the 64 KiB
// pieces it reads: the best of three passes, in MiB/s.
double HashRate(const std::vector<char>& bytes) {
  double best = 0;
  for (int pass = 0; pass < 3; ++pass) {
    norvane::camsim::Sha256Stream hash;
    const auto start = Clock::now();
    for (std::size_t at = 0; at < bytes.size(); at += 65536) {
      const std::size_t n = std::min<std::size_t>(65536, bytes.size() - at);
      hash.Update({reinterpret_cast<const std::uint8_t*>(bytes.data()) + at, n});
    }
    hash.FinishHex();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    best = std::max(best, static_cast<double>(bytes.size()) / (1 << 20) / seconds);
  }
  return best;
}

// Reading the image into memory as the tool does at the start of a batch, in seconds.
double LoadSeconds(const std::string& path) {
  const auto start = Clock::now();
  const auto image = norvane::LoadFirmwareImage(path);
  return image ? std::chrono::duration<double>(Clock::now() - start).count() : 0;
}

struct RunFigures {
  double loadSeconds = 0;  // the image read alone, just before the tool's run
  double cliSeconds = 0;   // the batch, as the tool reports it
  double curlSeconds = 0;
  double simCpuCli = 0;  // the simulator's CPU time during norvane-cli's whole run
  double simCpuCurl = 0;
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Firmware upload scale run"};
  int cameras = 10, megabytes = 64, runs = 1, parallel = 0;
  bool curl = true;
  std::string cli = NORVANE_CLI_PATH;
  app.add_option("--cameras", cameras);
  app.add_option("--megabytes", megabytes, "Image size in MiB");
  app.add_flag("!--no-curl", curl, "Skip the curl comparison");
  app.add_option("--runs", runs, "Repeat the whole comparison, each with a fresh simulator, and print medians")
      ->check(CLI::Range(1, 100));
  app.add_option("--cli", cli, "The norvane-cli to measure (another build's, for a before-and-after)");
  app.add_option("--parallel", parallel, "At most this many cameras at a time (norvane-cli update --parallel)");
  CLI11_PARSE(app, argc, argv);

  const std::string image = "/tmp/norvane-bench-image.bin";
  double hashRate = 0;
  {
    // Gone before any program starts, so that it does not count in their memory.
    std::vector<char> bytes(static_cast<std::size_t>(megabytes) << 20);
    std::mt19937_64 random(1);
    for (auto& b : bytes) b = static_cast<char>(random());
    // The simulated cameras come back on the version the image names, so the tool can tell they run it.
    const std::string marker = std::string("FIRMWARE-VERSION=9.9.9") + '\0';
    std::copy(marker.begin(), marker.end(), bytes.begin() + 4096);
    std::ofstream(image, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    hashRate = HashRate(bytes);
  }

  if (parallel > 0) {
    std::printf("image %d MiB to %d camera(s), %d at a time\n", megabytes, cameras, parallel);
  } else {
    std::printf("image %d MiB to %d camera(s) at once\n", megabytes, cameras);
  }
  std::printf("simulator's SHA-256 alone, one thread: %.0f MiB/s (%.2f s for all %d MiB)\n", hashRate,
              megabytes * cameras / hashRate, megabytes * cameras);
  std::vector<RunFigures> figures;
  for (int run = 1; run <= runs; ++run) {
    norvane::testing::CamsimProcess sim(
        {"--cameras", std::to_string(cameras), "--write-ms", "0", "--restart-ms", "0", "--lenient-upload"});
    if (!sim.Error().empty()) {
      std::fprintf(stderr, "%s\n", sim.Error().c_str());
      return 1;
    }
    RunFigures f;
    std::vector<std::string> update = {cli, "update", "--file", image};
    if (parallel > 0) update.insert(update.end(), {"--parallel", std::to_string(parallel)});
    for (int i = 1; i <= cameras; ++i) update.push_back(Mac(i));
    const char* report = "/tmp/norvane-bench-cli.txt";
    f.loadSeconds = LoadSeconds(image);
    double simCpu = CpuSeconds(sim.Pid());
    auto start = Clock::now();
    const auto [cliPeak, cliOk] = WaitAll({Spawn(update, report)});
    const double wholeRun = std::chrono::duration<double>(Clock::now() - start).count();
    f.simCpuCli = CpuSeconds(sim.Pid()) - simCpu;
    // The tool's own figure covers the batch alone, without its search before and scan after.
    std::string line;
    for (std::ifstream in(report); std::getline(in, line);) {
      // "... updated in 3.10 s; uploads and writes took 2.41 s"
      if (const auto at = line.find("uploads and writes took "); at != std::string::npos) {
        f.cliSeconds = std::stod(line.substr(at + 24));
      }
    }
    ::unlink(report);

    if (runs > 1) std::printf("run %d of %d\n", run, runs);
    std::printf(
        "norvane-cli update: batch %.2f s (%s; whole run with search and scan %.2f s), peak memory %.1f MiB, %.0f "
        "MiB/s in all\n",
        f.cliSeconds, cliOk ? "all finished" : "NOT all finished", wholeRun, static_cast<double>(cliPeak) / 1024.0,
        megabytes * cameras / f.cliSeconds);
    if (curl) {
      std::vector<pid_t> pids;
      simCpu = CpuSeconds(sim.Pid());
      start = Clock::now();
      for (int i = 1; i <= cameras; ++i) {
        char url[64];
        std::snprintf(url, sizeof url, "http://127.10.0.%d/appupdate.cgi", i);
        pids.push_back(Spawn({"curl", "-sS", "-f", "-o", "/dev/null", "-F", "upfile=@" + image, url}));
      }
      const auto [curlPeak, curlOk] = WaitAll(pids);
      f.curlSeconds = std::chrono::duration<double>(Clock::now() - start).count();
      f.simCpuCurl = CpuSeconds(sim.Pid()) - simCpu;
      std::printf("curl x%d at once:   %.2f s (%s), peak memory of one curl %.1f MiB\n", cameras, f.curlSeconds,
                  curlOk ? "all accepted" : "NOT all accepted", static_cast<double>(curlPeak) / 1024.0);
      std::printf("ratio norvane-cli batch / curl: %.2f\n", f.cliSeconds / f.curlSeconds);
    }
    std::printf("image read into memory alone (as the batch starts with it): %.2f s\n", f.loadSeconds);
    std::printf("simulator CPU: %.2f s in norvane-cli's whole run (%.0f %% of its batch)", f.simCpuCli,
                100 * f.simCpuCli / f.cliSeconds);
    if (curl) std::printf(", %.2f s in curl's (%.0f %% of its time)", f.simCpuCurl, 100 * f.simCpuCurl / f.curlSeconds);
    std::printf("\n");
    figures.push_back(f);
  }
  if (runs > 1) {
    std::vector<double> cliSeconds, curlSeconds, ratios, loadSeconds;
    for (const RunFigures& f : figures) {
      loadSeconds.push_back(f.loadSeconds);
      cliSeconds.push_back(f.cliSeconds);
      curlSeconds.push_back(f.curlSeconds);
      ratios.push_back(f.cliSeconds / f.curlSeconds);
    }
    const double cliMedian = Median(cliSeconds);
    std::printf("median of %d runs: norvane-cli batch %.2f s (%.0f MiB/s in all)", runs, cliMedian,
                megabytes * cameras / cliMedian);
    if (curl) std::printf(", curl %.2f s, ratio %.2f", Median(curlSeconds), Median(ratios));
    std::printf(", image read %.2f s\n", Median(loadSeconds));
  }
  ::unlink(image.c_str());
  return 0;
}

// norvane-camsim: a fleet of simulated cameras on loopback addresses, for tests,
// demonstrations and benchmarks.
#include <signal.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "CameraFleet.h"
#include "DatagramLog.h"
#include "FaultOptions.h"
#include "HttpUploadServer.h"
#include "SimServer.h"
#include "discovery/CameraText.h"
#include "net/LocalAddresses.h"
#include "net/PollEventLoop.h"

using namespace norvane;
using namespace norvane::camsim;

namespace {

// The simulator joins the camera group on every interface it finds, which would
// announce itself on a real network; it runs only where loopback is all there is.
bool OnlyLoopbackIsUp() {
  const auto locals = ListMulticastIpv4Addresses();
  if (!locals) return false;
  for (const Ipv4Octets& a : *locals) {
    if (a[0] != 127) return false;
  }
  return true;
}

// Every camera holds a listening socket and every upload a connection, so a
// large fleet needs more descriptors than the usual soft limit allows.
void RaiseOpenFileLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
}

struct FaultOption {
  const char* name;
  FaultKind kind;
  const char* help;
  std::string cameras;
  CLI::Option* option = nullptr;
};

Ipv4Octets ParseAddressOption(const std::string& text) {
  auto parsed = ParseIpv4(text);
  if (!parsed) throw CLI::ValidationError("address", "not an IPv4 address: " + text);
  return *parsed;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Simulated network cameras on loopback addresses"};
  FleetOptions fleetOptions;
  NetworkSettings network;
  std::string firstAddress = "127.10.0.1";
  std::string group = "239.255.255.250";
  std::string logPath;
  bool stampReplies = false;
  app.add_option("--cameras", fleetOptions.cameras, "Number of cameras")
      ->check(CLI::Range(1, CameraFleet::kMaxCameras));
  app.add_option("--first-address", firstAddress, "Address of the first camera (127.x.y.z)");
  app.add_option("--short-replies", fleetOptions.shortReplyCameras,
                 "The first N cameras answer with 231-byte replies (no run time)")
      ->check(CLI::NonNegativeNumber);
  app.add_option("--qor", fleetOptions.qorCameras, "The last N cameras report a firmware text starting with \"Qor\"")
      ->check(CLI::NonNegativeNumber);
  app.add_option("--http-port", fleetOptions.httpPort, "Every camera's HTTP port")->check(CLI::Range(1, 65535));
  app.add_option("--rtsp-port", fleetOptions.rtspPort, "Every camera's RTSP port")->check(CLI::Range(1, 65535));
  app.add_option("--log", logPath, "Append one JSON line per received datagram to FILE");
  app.add_flag("--stamp-replies", stampReplies,
               "Put each reply's send time (monotonic ns) into its reserved bytes, for latency figures");
  app.add_option("--group", group, "Multicast group the cameras listen on");
  app.add_option("--search-port", network.searchPort, "UDP port the cameras listen on");
  app.add_option("--reply-port", network.replyPort, "UDP port the cameras answer to");
  app.add_option("--progress-port", network.progressPort,
                 "UDP port on the uploader's address that write progress goes to");
  app.add_flag("--own-gateways", fleetOptions.ownGateways,
               "Give each camera a gateway of its own (127.254.x.y for the camera at 127.a.x.y)");
  int restartMs = static_cast<int>(fleetOptions.restartTime.count());
  app.add_option("--restart-ms", restartMs,
                 "How long a restart keeps a camera silent, in milliseconds (after a reboot, a factory reset "
                 "or writing an image)")
      ->check(CLI::Range(0, 3'600'000));
  int writeMs = 2000;
  app.add_option("--write-ms", writeMs, "How long writing an uploaded image takes, in milliseconds")
      ->check(CLI::Range(0, static_cast<int>(kMaxWriteTime.count())));
  std::vector<std::string> writeTimes;
  app.add_option("--write-ms-for", writeTimes,
                 "LIST:MS: the cameras of LIST (1-based, comma-separated) take MS milliseconds to write an image "
                 "(repeatable)")
      ->type_name("LIST:MS")
      ->allow_extra_args(false);
  bool lenientUpload = false;
  app.add_flag("--lenient-upload", lenientUpload,
               "Also take a standard multipart/form-data upload (as curl -F sends it)");
  FaultOption faults[] = {
      {"--fault-refuse", FaultKind::kRefuse, "Cameras (1-based, comma-separated) without an HTTP listener", {}},
      {"--fault-stall", FaultKind::kStall, "Cameras that stop reading an upload after 64 KiB of its body", {}},
      {"--fault-close", FaultKind::kClose, "Cameras that reset the connection after 64 KiB of the body", {}},
      {"--fault-reject", FaultKind::kReject, "Cameras that answer 400 to a good upload and do not write it", {}},
      {"--fault-silent", FaultKind::kSilent, "Cameras that take an upload but never report progress", {}},
      {"--fault-garbage", FaultKind::kGarbage, "Cameras that report progress 0, 50, 200, 100", {}},
      {"--fault-nonsense", FaultKind::kNonsense, "Cameras that report only 200, 255, 156 and never finish", {}},
      {"--fault-wrong-source",
       FaultKind::kWrongSource,
       "Cameras whose progress leaves from a loopback address not their own",
       {}},
      {"--fault-no-restart",
       FaultKind::kNoRestart,
       "Cameras that ignore reboot and factory reset commands: they go on answering and never restart",
       {}},
  };
  for (FaultOption& fault : faults) fault.option = app.add_option(fault.name, fault.cameras, fault.help);
  CLI11_PARSE(app, argc, argv);

  UploadSettings upload;
  upload.progressPort = network.progressPort;
  upload.writeTime = std::chrono::milliseconds(writeMs);
  upload.lenient = lenientUpload;
  upload.faults = FaultPlan(fleetOptions.cameras);
  for (const FaultOption& fault : faults) {
    if (fault.option->count() == 0) continue;
    if (const auto error = upload.faults.Add(fault.kind, fault.cameras)) {
      std::fprintf(stderr, "norvane-camsim: %s: %s\n", fault.name, error->c_str());
      return 2;
    }
  }
  for (const std::string& writeTime : writeTimes) {
    if (const auto error = upload.faults.AddWriteTime(writeTime)) {
      std::fprintf(stderr, "norvane-camsim: --write-ms-for: %s\n", error->c_str());
      return 2;
    }
  }
  fleetOptions.restartTime = std::chrono::milliseconds(restartMs);
  fleetOptions.faults = upload.faults;  // the fleet takes the restart faults from it

  try {
    fleetOptions.firstAddress = ParseAddressOption(firstAddress);
    network.multicastGroup = ParseAddressOption(group);
  } catch (const CLI::Error& e) {
    return app.exit(e);
  }
  if (fleetOptions.firstAddress[0] != 127 || fleetOptions.firstAddress[3] == 0) {
    std::fprintf(stderr, "norvane-camsim: --first-address must be a host address in 127.0.0.0/8\n");
    return 2;
  }
  if (!OnlyLoopbackIsUp()) {
    std::fprintf(stderr,
                 "norvane-camsim: refusing to run next to a real network interface; "
                 "start it inside a private network namespace (scripts/in-private-netns)\n");
    return 1;
  }

  std::unique_ptr<DatagramLog> log;
  if (!logPath.empty()) {
    log = std::make_unique<DatagramLog>(logPath);
    if (!log->IsOpen()) {
      std::fprintf(stderr, "norvane-camsim: cannot open log %s\n", logPath.c_str());
      return 1;
    }
  }

  RaiseOpenFileLimit();
  PollEventLoop loop;
  // Before the cameras take their descriptors, so that stopping always works.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
  UniqueFd signals(::signalfd(-1, &stopSignals, SFD_CLOEXEC | SFD_NONBLOCK));
  if (!signals) {
    std::fprintf(stderr, "norvane-camsim: cannot watch for stop signals\n");
    return 1;
  }
  loop.WatchReadable(signals.Get(), [&loop] { loop.Quit(); });
  CameraFleet fleet(fleetOptions, SimClock::now());
  SimServer server(loop, fleet, network, log.get());
  server.SetStampReplies(stampReplies);
  HttpUploadServer uploads(loop, fleet, std::move(upload), log.get());
  server.SetOnCommandTaken([&uploads](std::size_t camera) { uploads.FollowCamera(camera); });
  std::string error = server.Start();
  if (error.empty()) error = uploads.Start();
  if (!error.empty()) {
    std::fprintf(stderr, "norvane-camsim: %s\n", error.c_str());
    return 1;
  }

  std::printf("norvane-camsim: %zu cameras ready\n", fleet.Size());
  std::fflush(stdout);
  loop.Run();
  std::printf("norvane-camsim: stopped after %llu replies\n", static_cast<unsigned long long>(server.RepliesSent()));
  return 0;
}

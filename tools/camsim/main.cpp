// norvane-camsim: a fleet of simulated cameras on loopback addresses, for tests,
// demonstrations and benchmarks.
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>

#include "CameraFleet.h"
#include "DatagramLog.h"
#include "SimServer.h"
#include "app/PollEventLoop.h"
#include "discovery/CameraText.h"
#include "net/LocalAddresses.h"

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
  app.add_option("--qor", fleetOptions.qorCameras,
                 "The last N cameras report a firmware text starting with \"Qor\"")
      ->check(CLI::NonNegativeNumber);
  app.add_option("--http-port", fleetOptions.httpPort, "Every camera's HTTP port")
      ->check(CLI::Range(1, 65535));
  app.add_option("--rtsp-port", fleetOptions.rtspPort, "Every camera's RTSP port")
      ->check(CLI::Range(1, 65535));
  app.add_option("--log", logPath, "Append one JSON line per received datagram to FILE");
  app.add_flag("--stamp-replies", stampReplies,
               "Put each reply's send time (monotonic ns) into its reserved bytes, for latency figures");
  app.add_option("--group", group, "Multicast group the cameras listen on");
  app.add_option("--search-port", network.searchPort, "UDP port the cameras listen on");
  app.add_option("--reply-port", network.replyPort, "UDP port the cameras answer to");
  CLI11_PARSE(app, argc, argv);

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

  PollEventLoop loop;
  CameraFleet fleet(fleetOptions, SimClock::now());
  SimServer server(loop, fleet, network, log.get());
  server.SetStampReplies(stampReplies);
  if (const std::string error = server.Start(); !error.empty()) {
    std::fprintf(stderr, "norvane-camsim: %s\n", error.c_str());
    return 1;
  }

  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
  UniqueFd signals(::signalfd(-1, &stopSignals, SFD_CLOEXEC | SFD_NONBLOCK));
  loop.WatchReadable(signals.Get(), [&loop] { loop.Quit(); });

  std::printf("norvane-camsim: %zu cameras ready\n", fleet.Size());
  std::fflush(stdout);
  loop.Run();
  std::printf("norvane-camsim: stopped after %llu replies\n",
              static_cast<unsigned long long>(server.RepliesSent()));
  return 0;
}

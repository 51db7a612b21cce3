// norvane-camsim: a fleet of simulated cameras on loopback addresses, for tests,
// demonstrations and benchmarks.
#include <signal.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <unistd.h>
#include <exception>

#include <CLI/CLI.hpp>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CameraFleet.h"
#include "DatagramLog.h"
#include "FaultOptions.h"
#include "HelpFormatter.h"
#include "HttpUploadServer.h"
#include "IdentityOptions.h"
#include "NetworkIsolation.h"
#include "NorvaneVersion.h"
#include "SimServer.h"
#include "discovery/CameraText.h"
#include "net/PollEventLoop.h"

using namespace norvane;
using namespace norvane::camsim;

namespace {

// Every camera holds a listening socket and every upload a connection, so a
// large fleet needs more descriptors than the usual soft limit allows. The
// soft limit goes as high as the fleet needs: past the hard limit where this
// process may raise that too (root), else to the hard limit, with a word on
// what to do when even that is too low.
void RaiseOpenFileLimit(std::size_t cameras) {
  // With 5000 descriptors needed and a hard limit of 4096, a process that may not raise the hard
  // limit prints the message and goes on with a soft limit of 4096. With a high enough hard limit,
  // the soft limit becomes exactly 5000.
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  const rlim_t needed = static_cast<rlim_t>(cameras + HttpUploadServer::kSpareDescriptors);
  // A limit that is already high enough is left alone, so this never lowers it.
  if (limit.rlim_cur >= needed) return;
  if (limit.rlim_max < needed) {
    // Both limits go up in one call, because the soft limit may not exceed the hard one.
    const rlimit wanted{needed, needed};
    if (::setrlimit(RLIMIT_NOFILE, &wanted) == 0) return;
    std::fprintf(stderr,
                 "norvane-camsim: the hard limit of open files (%llu) is too low for %zu cameras, which need %llu; "
                 "raise it (ulimit -Hn %llu, as root) or run fewer cameras\n",
                 static_cast<unsigned long long>(limit.rlim_max), cameras, static_cast<unsigned long long>(needed),
                 static_cast<unsigned long long>(needed));
  }
  limit.rlim_cur = limit.rlim_max < needed ? limit.rlim_max : needed;
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

// One row of the fault table: it ties an option's name and help to the fault it stands for. CLI11
// writes the camera list straight into `cameras`, so a row must stay where it is from the moment
// its option is added until parsing is over.
struct FaultOption {
  const char* name;
  FaultKind kind;
  const char* help;
  std::string cameras;
  // Owned by the CLI::App; asked after parsing whether the option was given at all.
  CLI::Option* option = nullptr;
};

// The same arrangement as FaultOption, for options that change what a camera says about itself and
// not how an upload to it goes.
struct IdentityOption {
  const char* name;
  IdentityKind kind;
  const char* help;
  std::string cameras;
  CLI::Option* option = nullptr;
};

// Checks where the cameras' addresses may be; empty when they are fine, else the
// exit status (after the reason on standard error).
int CheckCameraAddresses(const FleetOptions& options, bool otherSubnets) {
  const Ipv4Octets& first = options.firstAddress;
  // Needs at least one camera, which the range check on --cameras ensures. The first and last
  // addresses stand for the whole fleet in the checks below.
  const Ipv4Octets last = CameraFleet::OwnAddress(options, options.cameras - 1);
  const bool loopback = first[0] == 127 && last[0] == 127;
  const bool benchmark = IsBenchmarkAddress(first) && IsBenchmarkAddress(last);
  if ((!loopback && !benchmark) || first[3] == 0) {
    std::fprintf(stderr,
                 "norvane-camsim: --first-address must be a host address in 127.0.0.0/8 (or in 198.18.0.0/15 "
                 "inside a private network namespace), for every camera\n");
    return 2;
  }
  if (benchmark && options.ownGateways) {
    std::fprintf(stderr, "norvane-camsim: --own-gateways gives loopback cameras only their own gateways\n");
    return 2;
  }
  // Looking at both ends also catches a fleet that starts in 198.18 and runs over into 198.19,
  // where its own addresses could meet those that --other-subnet puts into records.
  if (otherSubnets && first[0] == 198 && (first[1] == 19 || last[1] == 19)) {
    std::fprintf(stderr, "norvane-camsim: --other-subnet puts cameras in 198.19.0.0/16: the fleet must not be there\n");
    return 2;
  }
  return 0;
}

// The last three bytes of the MAC addresses count the cameras; they must not run over.
bool MacNumbersFit(const FleetOptions& options) {
  const MacBytes& mac = options.firstMac;
  // Joins the last three bytes into one 24-bit number: 02:4E:56:00:01:00 gives 0x000100, or 256.
  const std::uint32_t first = (static_cast<std::uint32_t>(mac[3]) << 16) | (static_cast<std::uint32_t>(mac[4]) << 8) |
                              mac[5];
  // The last camera's number is first + cameras - 1. Starting at FF:FF:FE, two cameras end at
  // 0xFFFFFF and fit, while a third would need 0x1000000 and carry into the fourth byte from the
  // end.
  return first + static_cast<std::uint32_t>(options.cameras) - 1 <= 0xFFFFFFu;
}

// "02:4E:56:00:01:00", either case.
std::optional<MacBytes> ParseMac(const std::string& text) {
  MacBytes mac{};
  // Set by %n, which sscanf does not count among its six conversions. It shows whether the match
  // reached the end of the text: "2:4E:56:00:01:00x" has 17 characters and six numbers, but only
  // 16 are consumed, so it is refused.
  int consumed = 0;
  if (text.size() != 17 ||
      std::sscanf(text.c_str(), "%2hhx:%2hhx:%2hhx:%2hhx:%2hhx:%2hhx%n", &mac[0], &mac[1], &mac[2], &mac[3], &mac[4],
                  &mac[5], &consumed) != 6 ||
      consumed != 17) {
    return std::nullopt;
  }
  return mac;
}

// Reports a bad address by throwing the parser's own error type, so that Run can print it and
// choose the exit status the way CLI11 does for its own errors.
Ipv4Octets ParseAddressOption(const std::string& text) {
  auto parsed = ParseIpv4(text);
  if (!parsed) throw CLI::ValidationError("address", "not an IPv4 address: " + text);
  return *parsed;
}

constexpr const char* kExamples =
    "Examples (each inside a private network namespace, never on a real network):\n"
    "  Ten cameras at 127.10.0.1 to 127.10.0.10, seen by the window's demo:\n"
    "    scripts/in-private-netns norvane-camsim --cameras 10\n"
    "  Forty cameras whose writes take 3 s, logging every datagram they receive:\n"
    "    norvane-camsim --cameras 40 --write-ms 3000 --log /tmp/cameras.jsonl\n"
    "  Cameras 2 and 5 refuse uploads, camera 7 never reports its write:\n"
    "    norvane-camsim --cameras 8 --fault-reject 2,5 --fault-silent 7\n"
    "  A second fleet beside the first, with addresses and MACs of its own:\n"
    "    norvane-camsim --first-address 127.11.0.1 --first-mac 02:4E:56:01:00:01\n"
    "Press Ctrl+C to stop the cameras.";

// Works in stages: declare the options, parse them, build the fault and identity plans, check
// addresses and network, and only then open the log, the descriptors and the sockets. The checks
// made after parsing return 2 for unusable option values; a refused network or a failed start
// returns 1, and a requested stop returns 0. Values that CLI11 refuses end with its own status.
int Run(int argc, char** argv) {
  CLI::App app{"Simulated network cameras on loopback addresses"};
  app.set_version_flag("--version", "norvane-camsim " NORVANE_VERSION);
  app.formatter(std::make_shared<HelpFormatter>());
  // Applies to options added after this call and makes the help show each variable's value at the
  // moment its option is added. Defaults must therefore be in the variables before add_option.
  app.option_defaults()->always_capture_default();
  app.footer(kExamples);
  FleetOptions fleetOptions;
  NetworkSettings network;
  std::string firstAddress = "127.10.0.1";
  std::string group = "239.255.255.250";
  std::string logPath;
  bool stampReplies = false;
  app.add_option("--cameras", fleetOptions.cameras, "Number of cameras")
      ->check(CLI::Range(1, CameraFleet::kMaxCameras));
  app.add_option("--first-address", firstAddress,
                 "Address of the first camera: 127.x.y.z, or 198.18.x.y / 198.19.x.y inside a private network "
                 "namespace (NORVANE_PRIVATE_NETNS=1) whose only other links are veth or dummy interfaces; there "
                 "the addresses must be on such an interface (the test adds them)");
  // Left empty when the option is not given, in which case the fleet keeps the first MAC address
  // that FleetOptions starts with.
  std::string firstMac;
  app.add_option("--first-mac", firstMac,
                 "MAC address of the first camera (02:4E:56:00:00:01); the others count up in its last three bytes, "
                 "so fleets side by side can have addresses of their own");
  app.add_option("--short-replies", fleetOptions.shortReplyCameras,
                 "The first N cameras answer with 231-byte replies (no run time)")
      ->check(CLI::NonNegativeNumber);
  app.add_option("--no-tick-echo", fleetOptions.ticklessCameras,
                 "The first N cameras answer a search without carrying its tick back (the field reads 0)")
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
  // The option is bound to a plain number of milliseconds. It starts from the fleet's own default
  // so that the help shows it, and is written back to fleetOptions after parsing.
  int restartMs = static_cast<int>(fleetOptions.restartTime.count());
  app.add_option("--restart-ms", restartMs,
                 "How long a restart keeps a camera silent, in milliseconds (after a reboot, a factory reset "
                 "or writing an image)")
      ->check(CLI::Range(0, 3'600'000));
  int writeMs = 2000;
  app.add_option("--write-ms", writeMs, "How long writing an uploaded image takes, in milliseconds")
      ->check(CLI::Range(0, static_cast<int>(kMaxWriteTime.count())));
  std::vector<std::string> writeTimes;
  // Bound to a vector so that the option can be repeated. Without allow_extra_args(false), one use
  // could also swallow the arguments that follow it; with it, each use takes a single LIST:MS.
  app.add_option("--write-ms-for", writeTimes,
                 "LIST:MS: the cameras of LIST (1-based, comma-separated) take MS milliseconds to write an image "
                 "(repeatable)")
      ->type_name("LIST:MS")
      ->allow_extra_args(false);
  bool lenientUpload = false;
  app.add_flag("--lenient-upload", lenientUpload,
               "Also take a standard multipart/form-data upload (as curl -F sends it)");
  // A new fault needs a row here and a FaultKind; the loops below declare the option and add its
  // cameras to the plan.
  FaultOption faults[] = {
      {"--fault-refuse", FaultKind::kRefuse, "Cameras (1-based, comma-separated) without an HTTP listener", {}},
      {"--fault-stall", FaultKind::kStall, "Cameras that stop reading an upload after 64 KiB of its body", {}},
      {"--fault-close", FaultKind::kClose, "Cameras that reset the connection after 64 KiB of the body", {}},
      {"--fault-reject", FaultKind::kReject, "Cameras that answer 400 to a good upload and do not write it", {}},
      {"--fault-silent", FaultKind::kSilent, "Cameras that take an upload but never report progress", {}},
      {"--fault-garbage", FaultKind::kGarbage, "Cameras that report progress 0, 50, 200, 100", {}},
      {"--fault-nonsense", FaultKind::kNonsense, "Cameras that report only 200, 255, 156 and never finish", {}},
      {"--fault-no-apply",
       FaultKind::kNoApply,
       "Cameras that take an upload, report progress to 100 and restart, but with their old firmware text",
       {}},
      {"--fault-no-return",
       FaultKind::kNoReturn,
       "Cameras that take an upload, report progress to 100, and then never answer a search again",
       {}},
      {"--fault-keep-running",
       FaultKind::kKeepRunning,
       "Cameras that take an upload and report progress to 100, then neither restart nor take the image: they go "
       "on answering searches as before",
       {}},
      {"--fault-wrong-source",
       FaultKind::kWrongSource,
       "Cameras whose progress leaves from a loopback address not their own",
       {}},
      {"--fault-no-restart",
       FaultKind::kNoRestart,
       "Cameras that ignore reboot and factory reset commands: they go on answering and never restart",
       {}},
      {"--fault-ignore-settings",
       FaultKind::kIgnoreSettings,
       "Cameras that take no IP, DHCP, Auto-IP or MAC settings command: they go on answering unchanged",
       {}},
  };
  // Must loop by reference: the parser keeps a reference to fault.cameras and fills it later, so a
  // copy of the row would be gone by then.
  for (FaultOption& fault : faults) fault.option = app.add_option(fault.name, fault.cameras, fault.help);
  bool faultOnce = false;
  app.add_flag("--fault-once", faultOnce,
               "Upload faults (all --fault-* but --fault-refuse, --fault-no-restart and --fault-ignore-settings) "
               "apply to each camera's first upload only; later uploads to it go well");
  IdentityOption identities[] = {
      {"--duplicate-mac",
       IdentityKind::kDuplicateMac,
       "Cameras (1-based, comma-separated, not 1) that answer with the MAC address of the camera before them: a "
       "command to that MAC address reaches each of them",
       {}},
      {"--duplicate-ip",
       IdentityKind::kDuplicateIp,
       "Cameras (not 1) whose record carries the IP address of the camera before them; their replies and uploads "
       "still use their own address, so every reply arrives",
       {}},
      {"--other-subnet",
       IdentityKind::kOtherSubnet,
       "Cameras whose record puts them in another subnet than the host (198.19.x.y/24, x.y from their own "
       "address); their replies and uploads still use their own address",
       {}},
  };
  for (IdentityOption& identity : identities) {
    identity.option = app.add_option(identity.name, identity.cameras, identity.help);
  }
  // Returns from Run for --help, --version and values the parser refuses, so the code below sees
  // only options that passed their range checks.
  CLI11_PARSE(app, argc, argv);

  UploadSettings upload;
  upload.progressPort = network.progressPort;
  upload.replyPort = network.replyPort;
  upload.writeTime = std::chrono::milliseconds(writeMs);
  upload.lenient = lenientUpload;
  // Made only now because the plan needs the final number of cameras.
  upload.faults = FaultPlan(fleetOptions.cameras);
  if (faultOnce) upload.faults.LimitUploadFaultsToFirstUpload();
  for (const FaultOption& fault : faults) {
    // Skips options that were not given, so that Add does not see the untouched list of an absent
    // option. The identity options below are treated alike.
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
  fleetOptions.identities = IdentityPlan(fleetOptions.cameras);
  bool otherSubnets = false;
  for (const IdentityOption& identity : identities) {
    if (identity.option->count() == 0) continue;
    if (const auto error = fleetOptions.identities.Add(identity.kind, identity.cameras)) {
      std::fprintf(stderr, "norvane-camsim: %s: %s\n", identity.name, error->c_str());
      return 2;
    }
    // Remembered for CheckCameraAddresses, which has to keep the fleet out of the range these
    // records use.
    otherSubnets = otherSubnets || identity.kind == IdentityKind::kOtherSubnet;
  }
  fleetOptions.restartTime = std::chrono::milliseconds(restartMs);
  // Copied after every fault and write time has been added, and before `upload` is moved into the
  // upload server below; an earlier copy would miss entries and a later one would read a
  // moved-from plan.
  fleetOptions.faults = upload.faults;  // the fleet takes the restart faults from it

  // These errors are thrown outside CLI11_PARSE, which handles only what the parse itself throws,
  // so they are caught here and passed to the same exit path.
  try {
    fleetOptions.firstAddress = ParseAddressOption(firstAddress);
    network.multicastGroup = ParseAddressOption(group);
  } catch (const CLI::Error& e) {
    return app.exit(e);
  }
  if (!firstMac.empty()) {
    const auto mac = ParseMac(firstMac);
    if (!mac) {
      std::fprintf(stderr, "norvane-camsim: --first-mac: not a MAC address: %s\n", firstMac.c_str());
      return 2;
    }
    fleetOptions.firstMac = *mac;
  }
  // Checked even without --first-mac, since the number of cameras counts as much as the starting
  // address.
  if (!MacNumbersFit(fleetOptions)) {
    std::fprintf(stderr, "norvane-camsim: --first-mac: the last cameras' MAC addresses would run over\n");
    return 2;
  }
  // Any status but 0 ends the run; the reason has already been printed.
  if (const int status = CheckCameraAddresses(fleetOptions, otherSubnets)) return status;
  // Judged before the log or any socket is opened, so a refused run leaves nothing behind and
  // sends nothing.
  const IsolationVerdict isolation = JudgeThisNetwork();
  if (!isolation.allowed) {
    std::fprintf(stderr,
                 "norvane-camsim: refusing to run next to a real network interface (%s); "
                 "start it inside a private network namespace (scripts/in-private-netns)\n",
                 isolation.reason.c_str());
    return 1;
  }
  // A second permission on top of the general one: loopback cameras need only isolation.allowed.
  // Looking at the first address is enough, because CheckCameraAddresses has made sure that the
  // last one lies in the same range.
  if (IsBenchmarkAddress(fleetOptions.firstAddress) && !isolation.benchmarkAddresses) {
    std::fprintf(stderr,
                 "norvane-camsim: cameras in 198.18.0.0/15 run only inside a private network namespace "
                 "(NORVANE_PRIVATE_NETNS=1, scripts/in-private-netns)\n");
    return 1;
  }

  // Stays null without --log. The servers get a plain pointer to it, so it is declared before them
  // and, as locals are destroyed in reverse order, outlives them.
  std::unique_ptr<DatagramLog> log;
  if (!logPath.empty()) {
    log = std::make_unique<DatagramLog>(logPath);
    if (!log->IsOpen()) {
      std::fprintf(stderr, "norvane-camsim: cannot open log %s\n", logPath.c_str());
      return 1;
    }
  }

  // Has to come before the fleet's sockets are opened, as each of them counts against the limit.
  RaiseOpenFileLimit(static_cast<std::size_t>(fleetOptions.cameras));
  // Declared before the fleet and the servers because they refer to it, and so it is destroyed
  // after them.
  PollEventLoop loop;
  // Before the cameras take their descriptors, so that stopping always works.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // The signals must be blocked for the descriptor to receive them; otherwise their default action
  // would end the process at once, without the closing line or any destructors.
  sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
  UniqueFd signals(::signalfd(-1, &stopSignals, SFD_CLOEXEC | SFD_NONBLOCK));
  if (!signals) {
    std::fprintf(stderr, "norvane-camsim: cannot watch for stop signals\n");
    return 1;
  }
  // The signal itself is not read: its arrival alone ends loop.Run(), after which Run returns
  // normally and everything is closed in order.
  loop.WatchReadable(signals.Get(), [&loop] { loop.Quit(); });
  CameraFleet fleet(fleetOptions, SimClock::now());
  SimServer server(loop, fleet, network, log.get());
  server.SetStampReplies(stampReplies);
  // Takes over `upload`, which must not be used after this line.
  HttpUploadServer uploads(loop, fleet, std::move(upload), log.get());
  // A command may give a camera a new address, and its HTTP side has to move along with it. The
  // callback refers to `uploads`, so it can be set only once that exists; it runs from the event
  // loop, which starts further down.
  server.SetOnCommandTaken([&uploads](std::size_t camera) { uploads.FollowCamera(camera); });
  std::string error = server.Start();
  // Not tried when the search side failed, so the message names the first failure.
  if (error.empty()) error = uploads.Start();
  if (!error.empty()) {
    std::fprintf(stderr, "norvane-camsim: %s\n", error.c_str());
    return 1;
  }

  // Printed only after both servers have started, so a script may wait for this line before it
  // sends anything. The flush is needed because output to a pipe or a file is buffered, and the
  // line would otherwise stay unseen while the loop runs.
  std::printf("norvane-camsim: %zu cameras ready\n", fleet.Size());
  std::fflush(stdout);
  // Serves searches, commands and uploads in this one thread until a stop signal arrives.
  loop.Run();
  std::printf("norvane-camsim: stopped after %llu replies\n", static_cast<unsigned long long>(server.RepliesSent()));
  return 0;
}

}  // namespace

// Whatever escapes (a full disk, memory running out) ends the run with a message
// and a failure status, not an abort and a core dump.
int main(int argc, char** argv) {
  // Catching here also guarantees that the stack is unwound, so sockets and the log are closed by
  // their destructors; for an uncaught exception the language does not promise that.
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "norvane-camsim: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "norvane-camsim: stopped by an unknown error\n");
  }
  return 1;
}

// norvane-cli: every camera operation of the desktop program, without a window,
// verified by a new search afterwards.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <sstream>

#include "CameraChoice.h"
#include "Commands.h"
#include "HelpFormatter.h"
#include "HelpText.h"
#include "InventoryCommands.h"
#include "MacText.h"
#include "NorvaneVersion.h"
#include "Session.h"
#include "TerminalText.h"
#include "WatchCommand.h"
#include "base/DisplayText.h"
#include "dialogs/SelectDlg.h"
#include "discovery/CameraText.h"
#include "inventory/AuditRecorder.h"
#include "net/AtomicFile.h"
#include "net/BoundedFile.h"
#include "net/LocalAddresses.h"

using namespace norvane;
using namespace norvane::cli;

namespace {

// A usage error: told on standard error, exit status 2, nothing sent.
struct UsageError {
  // The message without the program's name, quoting input raw: the catch blocks in Run put
  // "norvane-cli: " before it and pass it through ForStderr.
  std::string text;
};

// Keeps the order the addresses were typed in, which --consecutive and --canary depend on.
// Duplicates are looked for among the parsed bytes, not the texts, so one address in two accepted
// spellings still counts as named twice. An empty list gives an empty vector; whether that is
// allowed is settled in Run.
std::vector<MacBytes> ParseMacs(const std::vector<std::string>& texts) {
  std::vector<MacBytes> macs;
  for (const std::string& text : texts) {
    const auto mac = ParseMac(text);
    if (!mac) throw UsageError{"not a MAC address: " + text};
    if (std::find(macs.begin(), macs.end(), *mac) != macs.end()) throw UsageError{"named twice: " + text};
    macs.push_back(*mac);
  }
  return macs;
}

// A file the tool reads, or standard input for "-", to a bound: a list of
// 20,000 cameras in scan's JSON is a few MiB. `option` names it in errors.
std::string ReadInputFile(const std::string& path, const std::string& option) {
  // 64 x 1,048,576 = 67,108,864 bytes. The "64 MiB" in the message below is written by hand and
  // has to change with it.
  constexpr std::size_t kLargest = 64u << 20;
  BoundedRead read = path == "-" ? ReadBoundedDescriptor(STDIN_FILENO, kLargest)
                                 : ReadBoundedFile(path, kLargest, ReadableKinds::kAnythingButAFolder);
  // `option` is joined to the path as it stands, so callers pass it with its trailing space
  // ("--from ") or empty, as apply does for its plan. The problems that break out of the switch
  // share the last message, which takes its reason from the system's error number.
  switch (read.problem) {
    case BoundedRead::Problem::kNone: return std::move(read.text);
    case BoundedRead::Problem::kFolder: throw UsageError{option + path + ": is a folder, not a file"};
    case BoundedRead::Problem::kTooLarge:
      throw UsageError{option + path + ": larger than any list of cameras (64 MiB)"};
    case BoundedRead::Problem::kNotARegularFile:  // not asked for here
    case BoundedRead::Problem::kCannotOpen:
    case BoundedRead::Problem::kReadFailed: break;
  }
  throw UsageError{option + path + ": cannot be read: " + std::strerror(read.systemError)};
}

// A list of cameras from a file, or from standard input for "-".
std::vector<MacBytes> ReadMacFile(const std::string& path) {
  const std::string text = ReadInputFile(path, "--from ");
  const std::string name = path == "-" ? "standard input" : path;
  Result<std::vector<MacBytes>> macs = ReadMacList(text);
  if (!macs) throw UsageError{"--from " + name + ": " + macs.GetError().context + "; nothing was sent"};
  // A file that reads well but lists nothing is an error as well: the command would otherwise go
  // on with no camera named, although the user chose a list.
  if (macs->empty()) throw UsageError{"--from " + name + ": no MAC address in it; nothing was sent"};
  return std::move(macs.Value());
}

// Empty text is what an option left out looks like, so it gives nullopt and no error. Callers can
// hand over each option's variable without first asking whether it was given; text that is there
// but does not parse throws.
std::optional<Ipv4Octets> ParseAddress(const std::string& text, const char* option) {
  if (text.empty()) return std::nullopt;
  const auto address = ParseIpv4(text);
  if (!address) throw UsageError{std::string(option) + ": not an IPv4 address: " + text};
  return address;
}

// A time in seconds, to the millisecond: the tool waits in whole milliseconds,
// so anything shorter would be no wait at all.
std::chrono::milliseconds Seconds(double seconds, const char* option) {
  // NaN has to be caught first: it compares false with both limits below and would reach the
  // rounding, which has no defined result for it.
  if (std::isnan(seconds)) throw UsageError{std::string(option) + " must be a number of seconds"};
  if (seconds < 0.001) throw UsageError{std::string(option) + " must be at least 0.001 seconds (one millisecond)"};
  if (seconds > 86400) throw UsageError{std::string(option) + " must be at most 86400 seconds (one day)"};
  // Rounded, not cut: 1.005 * 1000 comes out just under 1005 in binary floating point and would be
  // cut to 1004. With the limits above, the result lies between 1 and 86,400,000.
  return std::chrono::milliseconds(static_cast<long long>(std::llround(seconds * 1000)));
}

// A UDP port the cameras and the tool agree on. 0 would let the system pick
// any free port, which no camera could know.
std::uint16_t Port(long long port, const char* option) {
  // The port arrives as a long long so that a number too large is seen as typed: 70000 is refused
  // by name here, where a 16-bit variable could only hold 4464. After this test the cast loses
  // nothing.
  if (port < 1 || port > 65535) {
    throw UsageError{std::string(option) + " must be a UDP port from 1 to 65535, not " + std::to_string(port)};
  }
  return static_cast<std::uint16_t>(port);
}

// A count given on the command line: at least `least` when the option was given.
int Count(const CLI::Option* option, int value, int least, const char* meaning) {
  // An option left out passes its default through unchecked, so a default may lie below `least`
  // and still carry a meaning of its own. Given as --parallel 0 with a least of 1, the value
  // throws "--parallel must be at least 1 (cameras at a time), not 0".
  if (option->count() == 0 || value >= least) return value;
  throw UsageError{option->get_name() + " must be " + (least == 0 ? "0 or more" : "at least " + std::to_string(least)) +
                   " (" + meaning + "), not " + std::to_string(value)};
}

// The first word that is neither an option nor an option's value, when it
// names no command: CLI11 alone would only say that a command is required.
std::optional<std::string> UnknownCommand(const CLI::App& app, int argc, char** argv) {
  // Only the first plain word is judged. In `--timeout 5 scna` the option and its 5 are passed
  // over and "scna" is returned. nullopt means there is nothing to say here: the word names a
  // command, "--" came first, or there was no plain word, and CLI11's own parse then decides.
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--") return std::nullopt;
    if (word.starts_with("-")) {
      // An option of the program's own that takes a value, given apart from it.
      const CLI::Option* option = word.find('=') == std::string::npos ? app.get_option_no_throw(word) : nullptr;
      // A flag such as -v expects no value, so the word after it is looked at. An option with a
      // value skips one word more, unless the value was joined with "=", for which `option` is
      // null.
      if (option != nullptr && option->get_expected_min() > 0) ++i;
      continue;
    }
    // With a filter argument, even an empty one, CLI11 lists the commands that were added. Without
    // one it lists those the parse has met, and nothing has been parsed yet.
    for (const CLI::App* command : app.get_subcommands({})) {
      if (command->check_name(word)) return std::nullopt;
    }
    return word;
  }
  return std::nullopt;
}

// The width the table fits on a terminal: COLUMNS when it is set, else the
// terminal's own. Through a pipe or into a file every column goes out.
std::size_t TableWidth() { return StdoutIsTerminal() ? TerminalColumns() : 0; }

// Printed under the help, so this is what scripts rely on. A command that ends with another
// status, or gives one of these a new meaning, needs its line changed here.
constexpr const char* kExitCodes =
    "Exit status:\n"
    "  0    done: every camera did what was asked and it was verified\n"
    "  1    a camera or a check failed, a camera did not answer, no search could be sent, or diff found a "
    "difference\n"
    "  2    usage: the command line was wrong; nothing was sent\n"
    "  130  interrupted (Ctrl+C)";

// Works in stages, and the order matters. The options are declared and parsed into local
// variables; the checks turn these into one Request; audit, inventory, history and diff are then
// answered from files; only after that is a Session started and the command handed to its Run
// function. A wrong command line therefore ends with kExitUsage before there is a session to send
// anything.
int Run(int argc, char** argv) {
  CLI::App app{"Find and manage the IP cameras on the local network, without a window"};
  // Before the commands are added: each takes the formatter it is made with.
  app.formatter(std::make_shared<HelpFormatter>());
  app.set_version_flag("--version", "norvane-cli " NORVANE_VERSION);
  app.footer(kExitCodes);
  // Exactly one command is required. The shared variables below, the name taken for
  // request.command and the chain of tests at the end all build on that.
  app.require_subcommand(1);
  app.fallthrough();  // the common options may also follow the command
  std::string interface, format = "table";
  double timeout = 10, scanSeconds = 15;
  bool verbose = false;
  NetworkSettings network;
  // Wide copies of the defaults, for CLI11 to write into. Port() checks them after the parse and
  // puts them back into `network`.
  long long searchPort = network.searchPort, replyPort = network.replyPort, progressPort = network.progressPort;
  app.add_option("--interface", interface, "Send only through this local IPv4 address");
  app.add_option("--timeout", timeout, "Seconds to wait for the cameras to answer (default 10)");
  app.add_option("--format", format,
                 "Output: table, json or csv for scan, inventory, history and diff; table or json (each camera's "
                 "outcome) for the other commands")
      ->check(CLI::IsMember({"table", "json", "csv"}));
  app.add_option("--search-port", searchPort, "UDP port the cameras listen on (1 to 65535)");
  app.add_option("--reply-port", replyPort, "UDP port the cameras answer to (1 to 65535)");
  app.add_option("--progress-port", progressPort, "UDP port the cameras report write progress to (1 to 65535)");
  std::string inventoryPath = DefaultInventoryPath();
  bool noInventory = false;
  app.add_option("--inventory", inventoryPath,
                 "The inventory file every scan and command's outcome is written to (default "
                 "$XDG_DATA_HOME/norvane/inventory.sqlite)");
  app.add_flag("--no-inventory", noInventory, "Neither read nor write an inventory");
  // Stays empty unless --audit is given. The default depends on --inventory, so it can be worked
  // out only after the parse.
  std::string auditPath;
  bool noAudit = false;
  app.add_option("--audit", auditPath,
                 "The audit log every change made to a camera is appended to (default audit.jsonl beside the "
                 "inventory)");
  app.add_flag("--no-audit", noAudit, "Write no audit log");
  bool quiet = false;
  app.add_flag("-v,--verbose", verbose,
               "Say each step on standard error, on a terminal or not, and trace every step of a firmware upload");
  app.add_flag("-q,--quiet", quiet,
               "Errors only: nothing on standard output and no progress; the exit status tells the outcome");

  // CLI11 keeps references to these variables, so they must outlive the parse. Several commands
  // bind the same ones (`macs`, `force`, `reportPath`); since a run has one command, only that
  // command's options fill them.
  std::vector<std::string> macs;
  std::string fromPath, atText;
  bool all = false, dryRun = false;
  std::string onOff, ip, mask, gateway, dns1, dns2, newMac, imagePath;
  bool consecutive = false, yes = false, admin = false, allClones = false, force = false;

  auto* scan = app.add_subcommand("scan", "List every camera that answers");
  scan->add_option("--seconds", scanSeconds, "How long to search (default 15, a full cycle)");
  bool wide = false;
  scan->add_flag("--wide", wide, "Every column of the table, however wide the terminal (COLUMNS)");
  int expect = 0;
  // The option itself is kept, not just its value: Count asks it whether it was given, which the
  // value alone cannot tell from a default. The app owns the object.
  const CLI::Option* expectOption = scan->add_option("--expect", expect,
                                                     "Fail (exit status 1) when fewer cameras answer");

  auto* setIp = app.add_subcommand("set-ip", "Give cameras new IP settings");
  setIp->add_option("mac", macs, "The cameras, by MAC address");
  setIp->add_option("--ip", ip, "The new address (the first one with --consecutive)")->required();
  setIp->add_option("--mask", mask, "New net mask (one camera)");
  setIp->add_option("--gateway", gateway, "New gateway");
  setIp->add_option("--dns1", dns1, "New first DNS server (one camera)");
  setIp->add_option("--dns2", dns2, "New second DNS server (one camera)");
  setIp->add_flag("--consecutive", consecutive, "Several cameras: consecutive fourth octets, in the order named");
  setIp->add_flag("--force", force,
                  "Send although the new address is in use or this computer's, a range runs past .255, an address "
                  "is its subnet's network or broadcast address, the mask is 0.0.0.0 or not contiguous, the gateway "
                  "is the new address, the subnet's network or broadcast address or outside the subnet, a DNS server "
                  "is 255.255.255.255, or a camera would "
                  "leave the subnet it was seen on");

  auto* dhcp = app.add_subcommand("dhcp", "Switch DHCP on or off");
  auto* autoIp = app.add_subcommand("auto-ip", "Switch Auto-IP on or off");
  // Both commands bind the same variables; which of the two was meant is read later from the
  // command, not from the options.
  for (auto* mode : {dhcp, autoIp}) {
    mode->add_option("state", onOff, "on or off")->required()->check(CLI::IsMember({"on", "off"}));
    mode->add_option("mac", macs, "The cameras, by MAC address");
  }
  auto* reboot = app.add_subcommand("reboot", "Restart cameras");
  auto* factory = app.add_subcommand("factory", "Reset cameras to their factory settings");
  for (auto* confirmed : {reboot, factory}) {
    confirmed->add_option("mac", macs, "The cameras, by MAC address");
    confirmed->add_flag("--yes", yes, "Confirm: this cannot be taken back");
  }
  // The address is required by the parser here, unlike in the commands that may also choose
  // cameras with --all, by address or from a file. A second address still parses, since `macs` is
  // a list, and is refused in the checks.
  auto* setMac = app.add_subcommand("set-mac", "Give one camera a new MAC address");
  setMac->add_option("mac", macs, "The camera, by MAC address")->required();
  setMac->add_option("--new", newMac, "The new MAC address")->required();
  setMac->add_flag("--admin", admin, "Confirm the administrator's operation");
  setMac->add_flag("--force", force,
                   "Send although the new MAC address is the broadcast address, a multicast address, all zeros, or "
                   "another listed camera's");
  // The commands that send to a MAC address, where clones matter. A new command of that kind
  // belongs in this list, and in the --dry-run list further down.
  for (auto* byMac : {setIp, dhcp, autoIp, reboot, factory, setMac}) {
    byMac->add_flag("--all-clones", allClones,
                    "Send although several cameras answer with one MAC address: every one of them takes it");
  }
  auto* update = app.add_subcommand("update", "Upload a firmware image to cameras and check that they run it");
  update->add_option("mac", macs, "The cameras, by MAC address, in the order they start");
  update->add_option("--file", imagePath, "The firmware image")->required();
  RolloutPlan plan;
  int retries = 0;
  // The defaults come from the update's own constants, as fractions of seconds so that a value
  // like 2.5 can be typed. The numbers in the help texts (180 and 900) are written by hand and do
  // not follow them.
  double returnSeconds = static_cast<double>(kDefaultReturnTime.count());
  UpdateTimeouts timeouts;
  double writeLimitSeconds = std::chrono::duration<double>(timeouts.writeLimit).count();
  std::string expectVersion, reportPath;
  // apply binds the same plan.parallel with its own --parallel further down. Each command keeps
  // its own option pointer, so that the check after the parse can tell which one was given.
  const CLI::Option* parallelOption = update->add_option("--parallel", plan.parallel,
                                                         "At most N cameras upload and write at a time (default: all)");
  update->add_flag("--canary", plan.canary,
                   "Update the first camera alone; start the others only once it is back on the new firmware");
  const CLI::Option* maxFailuresOption = update->add_option(
      "--max-failures", plan.maxFailures,
      "Start no further camera after K failures; those not started end \"Skipped\"");
  const CLI::Option* retryOption = update->add_option(
      "--retry", retries,
      "Try the cameras not brought to the new firmware (failed, skipped, unchanged, not restarted, not back) up to N "
      "more times");
  update->add_flag("--force", force, "Send an image that looks like text (a web page saved by mistake)");
  update->add_option("--expect-version", expectVersion,
                     "A camera counts as updated only when it comes back reporting this firmware text; one that "
                     "already reports it gets nothing and counts as done");
  bool reinstall = false;
  update->add_flag("--reinstall", reinstall,
                   "Send the image also to cameras that already report --expect-version (they are left alone "
                   "otherwise, and count as done)");
  update->add_option("--return-timeout", returnSeconds,
                     "Seconds a camera may take to come back after writing its image (default 180)");
  update->add_option("--write-limit", writeLimitSeconds,
                     "Seconds a camera may take from the upload's first byte to its last write report, however "
                     "its progress trickles in (default 900)");
  const CLI::Option* updateReportOption = update->add_option(
      "--report", reportPath,
      "Write what became of each camera to this JSON file (checked, and its room on the disk "
      "reserved, before anything is sent)");

  auto* inventoryCommand = app.add_subcommand("inventory",
                                              "List every camera ever seen, with when it was first and "
                                              "last seen");
  std::string pruneText;
  inventoryCommand->add_option("--prune-before", pruneText,
                               "First forget the cameras not seen since TIME (2026-12-01, 2026-12-01T08:00:00Z, "
                               "-30d, -12h)");
  auto* history = app.add_subcommand("history", "A camera's changes and the commands it received");
  std::string historyMac;
  history->add_option("mac", historyMac, "The camera, by MAC address")->required();
  auto* audit = app.add_subcommand("audit",
                                   "The audit log: who changed which camera, when, before and after, and the "
                                   "outcome");
  std::string auditSince, auditMac;
  audit->add_option("--since", auditSince, "Only the records since TIME (2026-12-01, -1d, ...)");
  audit->add_option("--mac", auditMac, "Only the records of this camera");
  // A command within audit: when it is given, *audit is true as well, so it has to be tested
  // inside audit's branch. request.command is still "audit", as only the app's direct commands are
  // asked for the name.
  auto* auditVerify = audit->add_subcommand(
      "verify",
      "Check that every line chains to the one before it (exit 1 naming the first "
      "that does not)");
  auto* diff = app.add_subcommand("diff",
                                  "What differs between the latest scan and the one before (exit status 1 "
                                  "when anything does)");
  std::string sinceText, baselinePath;
  diff->add_option("--since", sinceText, "Compare with the last scan at or before TIME (2026-12-01, -1d, ...)");
  diff->add_option("--baseline", baselinePath, "Compare with a list saved by scan --format json");

  auto* watch = app.add_subcommand(
      "watch",
      "Scan again and again and write each change as one JSON line (appeared, gone, "
      "moved, changed, flag-raised, flag-cleared, flooding-source) until SIGTERM or Ctrl+C");
  WatchOptions watching;
  // This default is the one that counts: watching.every is overwritten from it after the parse,
  // whether or not --every was given.
  double everySeconds = 60;
  watch->add_option("--every", everySeconds,
                    "Seconds from one scan's start to the next's (default 60; never less than a scan takes)");
  // Shares scanSeconds with scan, so one conversion into request.scanTime serves both commands.
  watch->add_option("--seconds", scanSeconds, "How long each scan searches (default 15, a full cycle)");
  const CLI::Option* goneAfterOption = watch->add_option(
      "--gone-after", watching.goneAfter, "Scans a camera may miss in a row before it is gone (default 3)");
  watch->add_option("--events", watching.eventsPath,
                    "Append the event lines to this file instead of standard output; SIGHUP opens it anew");
  watch->add_option("--metrics", watching.metricsPath,
                    "After every scan, write the figures to this file in the Prometheus text format (for the "
                    "node exporter's textfile collector)");

  std::string planPath;
  auto* apply = app.add_subcommand("apply", "Give cameras the settings an addressing plan (CSV) lists for them");
  apply
      ->add_option("plan", planPath,
                   "The plan: a CSV file (- for standard input) with a title line of columns mac, ip, mask, gateway, "
                   "dns1, dns2, dhcp, auto_ip; an empty cell keeps the camera's value")
      ->required();
  apply->add_flag("--force", force,
                  "Send although the plan's checks found something (an address in use, a camera that did not "
                  "answer, a clone, any finding of set-ip)");
  const CLI::Option* wavesOption = apply->add_option(
      "--parallel", plan.parallel, "Send to at most N cameras at a time, wave by wave (default: all)");
  const CLI::Option* applyReportOption = apply->add_option(
      "--report", reportPath,
      "Write what became of each line to this JSON file (checked, and its room on the disk "
      "reserved, before anything is sent)");

  // Besides MAC addresses, the cameras of a command can be chosen by the
  // network or from a file; set-mac takes one camera by its MAC address.
  for (auto* choosing : {setIp, dhcp, autoIp, reboot, factory, update}) {
    choosing->add_flag("--all", all, "Every camera that answers within --timeout, in the order of their addresses");
    // set-ip already uses --ip for the new address, so there the cameras are chosen with
    // --current-ip. The error messages in the checks make the same distinction and have to stay in
    // step.
    choosing->add_option(choosing == setIp ? "--current-ip" : "--ip", atText,
                         "The cameras answering from an address, a range (127.10.0.5-20 or 127.10.0.5-127.10.0.20) "
                         "or a block (127.10.0.0/24), in the order of their addresses");
    choosing->add_option("--from", fromPath,
                         "The cameras listed in a file (- for standard input): MAC addresses one a line, or what "
                         "scan writes as JSON or CSV");
  }
  for (auto* sending : {setIp, dhcp, autoIp, reboot, factory, setMac, update, apply}) {
    sending->add_flag("--dry-run", dryRun, "Show what would be sent to which camera, and send nothing");
  }

  const auto parseError = [](const std::string& what) {
    // The words can quote what was typed: escaped for a terminal like every other text.
    const std::string line = "norvane-cli: " + what + "\n";
    // ForStderr is not used here because it escapes line breaks too, and this message ends with
    // one of its own.
    std::cerr << (StderrIsTerminal() ? EscapeLinesForDisplay(line) : line)
              << "Run norvane-cli --help, or norvane-cli COMMAND --help, for what it takes.\n";
    return kExitUsage;
  };
  // Has to come after the last command and option is added, since it looks words up in the app,
  // and before the parse, whose own message would come first otherwise.
  if (const auto unknown = UnknownCommand(app, argc, argv)) return parseError("unknown command \"" + *unknown + "\"");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 also leaves the parse by an exception for --help and --version, with exit code 0; any
    // other code is a real mistake.
    if (e.get_exit_code() != 0) return parseError(e.what());
    // --help or --version: their text is the result.
    std::ostringstream out, err;
    // Caught in strings instead of printed directly, so that the text can be wrapped to the width
    // before it goes to standard output.
    app.exit(e, out, err);
    std::cout << WrapHelpText(out.str() + err.str(), HelpWidth());
    return kExitDone;
  }

  if (quiet && verbose) return parseError("-q and -v ask for opposite things: give one");
  SetVerbosity(quiet ? Verbosity::kQuiet : verbose ? Verbosity::kVerbose : Verbosity::kNormal);
  // Quiet: standard output, where results and progress go, goes nowhere.
  if (quiet && std::freopen("/dev/null", "w", stdout) == nullptr) {
    std::cerr << "norvane-cli: -q: /dev/null cannot be opened: " << std::strerror(errno) << "\n";
    return kExitFailed;
  }

  Request request;
  // The commands that only read the inventory: no session, no search.
  const bool reading = *inventoryCommand || *history || *diff || *audit;
  // The checks from here to the catch throw UsageError, and each ends the run with kExitUsage.
  // They touch local things only: arguments, files and this machine's addresses.
  try {
    network.searchPort = Port(searchPort, "--search-port");
    network.replyPort = Port(replyPort, "--reply-port");
    network.progressPort = Port(progressPort, "--progress-port");
    // Two commands have a --parallel, both writing plan.parallel. The option of the command not
    // given has a count of 0, so its call hands the value through, and the other call does the
    // checking.
    plan.parallel = Count(parallelOption, plan.parallel, 1, "cameras at a time");
    plan.parallel = Count(wavesOption, plan.parallel, 1, "cameras at a time");
    plan.maxFailures = Count(maxFailuresOption, plan.maxFailures, 1, "failures before no further camera starts");
    retries = Count(retryOption, retries, 0, "further tries");
    expect = Count(expectOption, expect, 0, "cameras");
    watching.goneAfter = Count(goneAfterOption, watching.goneAfter, 1, "scans missed");
    watching.every = Seconds(everySeconds, "--every");
    request.timeout = Seconds(timeout, "--timeout");
    // Searching again to verify has no option of its own; it takes as long as --timeout allows for
    // the first answer.
    request.verifyTime = request.timeout;
    request.scanTime = Seconds(scanSeconds, "--seconds");
    // The parser let through only table, json and csv, so the last case stands for "table" and not
    // for a mistyped word.
    request.format = format == "json"  ? ListingFormat::Json
                     : format == "csv" ? ListingFormat::Csv
                                       : ListingFormat::Table;
    request.cameras = ParseMacs(macs);
    // Without an argument this lists the commands the parse met, which is one, so the loop runs
    // once. The name is set before the checks below because their messages use it.
    for (const CLI::App* command : app.get_subcommands()) request.command = command->get_name();
    if (*watch && format != "table") throw UsageError{"watch writes JSON lines, one an event: --format is not for it"};
    if (*watch && !watching.metricsPath.empty()) {
      // Found out now, since RunWatch reports a metrics file it cannot write only once and goes on
      // scanning without it.
      if (const Status writable = CheckFileWritable(watching.metricsPath); !writable) {
        throw UsageError{"--metrics: " + writable.GetError().Message()};
      }
    }
    if (format == "csv" && !*scan && !reading)
      throw UsageError{"--format csv is for scan; " + request.command + " writes table or json"};
    if (*apply) {
      // The plan is read once, and the same text is parsed and hashed: standard input could not be
      // read a second time, and the hash has to belong to the lines that are applied.
      const std::string text = ReadInputFile(planPath, "");
      Result<std::vector<PlanLine>> lines = ParseAddressingPlan(text);
      if (!lines) {
        throw UsageError{(planPath == "-" ? std::string("standard input") : planPath) + " " + lines.GetError().text +
                         "; nothing was sent"};
      }
      request.planLines = std::move(lines.Value());
      request.planSha256 = Sha256Hex(text);
      request.planPath = planPath;
    }
    if (!*scan && !*apply && !*watch && !reading) {
      // Counts the ways used, not the cameras: `reboot --all --from list.txt` makes 2 and is
      // refused, `reboot` alone makes 0, and three MAC addresses make 1. Scan, apply, watch and
      // the reading commands choose no cameras this way and skip the test.
      const int ways = (!macs.empty() ? 1 : 0) + (all ? 1 : 0) + (!atText.empty() ? 1 : 0) +
                       (!fromPath.empty() ? 1 : 0);
      if (ways == 0) {
        throw UsageError{*setMac ? "name the camera by its MAC address"
                                 : "choose the cameras: MAC addresses, --all, " +
                                       std::string(*setIp ? "--current-ip" : "--ip") + " or --from"};
      }
      if (ways > 1)
        throw UsageError{"choose the cameras one way: MAC addresses, --all, " +
                         std::string(*setIp ? "--current-ip" : "--ip") + " or --from"};
    }
    if (!atText.empty()) {
      request.at = ParseAddressRange(atText);
      if (!request.at) {
        throw UsageError{std::string(*setIp ? "--current-ip" : "--ip") +
                         ": not an address, a range (127.10.0.5-20) or a block (127.10.0.0/24): " + atText};
      }
      request.atText = atText;
    }
    request.all = all;
    // Overwrites nothing: the count above allowed one way of choosing, so with --from no address
    // was named and the list is still empty.
    if (!fromPath.empty()) request.cameras = ReadMacFile(fromPath);
    request.dryRun = dryRun;
    if (const auto only = ParseAddress(interface, "--interface")) {
      const auto locals = ListMulticastIpv4Addresses();
      // An address list the system does not give is refused like an address missing from it, so a
      // search never starts on an interface that was not confirmed.
      if (!locals || std::find(locals->begin(), locals->end(), *only) == locals->end()) {
        throw UsageError{"--interface: not an address of this machine that can multicast: " + interface};
      }
      network.onlyInterface = only;
    }
    if (*setIp) {
      request.ip = ParseAddress(ip, "--ip");
      request.mask = ParseAddress(mask, "--mask");
      request.gateway = ParseAddress(gateway, "--gateway");
      request.dns1 = ParseAddress(dns1, "--dns1");
      request.dns2 = ParseAddress(dns2, "--dns2");
      // Needs the list from --from, read above. With --all or --current-ip the number of cameras
      // is not known before the search, so they count as several even if one camera answers; a
      // --from file with a single address counts as one.
      const bool several = request.cameras.size() > 1 || request.all || request.at;
      if (several && !consecutive) {
        throw UsageError{"several cameras cannot share one address: add --consecutive"};
      }
      // The gateway is left out of this test on purpose of the rule: several cameras may be given
      // the same one.
      if (several && (request.mask || request.dns1 || request.dns2)) {
        throw UsageError{
            "several cameras keep their own mask and DNS servers: --mask, --dns1 and --dns2 take one camera"};
      }
    }
    // A dry run sends nothing, so it needs no --yes.
    if ((*reboot || *factory) && !yes && !dryRun) throw UsageError{"this cannot be taken back: add --yes"};
    if (*setMac) {
      // Asked for a dry run too, unlike --yes above.
      if (!admin) throw UsageError{"changing a MAC address is an administrator's operation: add --admin"};
      if (request.cameras.size() != 1) throw UsageError{"MAC Change is possible just One Selected."};
      const auto parsed = ParseMac(newMac);
      if (!parsed) throw UsageError{"--new: not a MAC address: " + newMac};
      request.newMac = *parsed;
    }
    request.expect = expect;
    // 0 stands for no limit on the width: it comes from --wide, or from TableWidth when standard
    // output is not a terminal.
    request.tableWidth = wide ? 0 : TableWidth();
    request.network = network;
    // For dhcp and auto-ip the parser accepted only "on" or "off". Other commands leave the text
    // empty, and the value is then false.
    request.on = onOff == "on";
    request.allClones = allClones;
    request.force = force;
    request.imagePath = imagePath;
    request.plan = plan;
    request.retries = retries;
    request.expectVersion = expectVersion;
    request.reinstall = reinstall;
    request.reportPath = reportPath;
    // Converted for each command, given or not; the defaults pass the limits, so only a typed
    // value can throw.
    request.returnTime = Seconds(returnSeconds, "--return-timeout");
    timeouts.writeLimit = Seconds(writeLimitSeconds, "--write-limit");
    // The report is only written at the end, once every camera has taken its
    // image: a path it cannot go to is found now, before a camera is searched
    // for; the room it needs is taken once the cameras are known. An empty
    // name is refused too, rather than quietly writing no report.
    if (updateReportOption->count() > 0 || applyReportOption->count() > 0) {
      if (const Status writable = CheckFileWritable(reportPath); !writable) {
        throw UsageError{"--report: " + writable.GetError().Message() + "; nothing was sent"};
      }
    }
  } catch (const UsageError& e) {
    std::cerr << "norvane-cli: " << ForStderr(e.text) << "\n";
    return kExitUsage;
  }

  // The command's words, for the history of the cameras it reaches.
  for (int i = 1; i < argc; ++i) {
    // Words before the command are left out and those after it are joined with single spaces:
    // `--timeout 5 dhcp on --all` leaves "on --all".
    if (argv[i] == request.command) {
      for (int j = i + 1; j < argc; ++j) request.detail += (request.detail.empty() ? "" : " ") + std::string(argv[j]);
      break;
    }
  }
  // Read-only for the reading commands, but for `inventory --prune-before`.
  InventoryUse inventoryUse(noInventory ? std::string() : inventoryPath, reading && pruneText.empty());
  // Points to a local of this function, which stays alive until the command has returned. The
  // pointer is set even with --no-inventory, where the object was made with an empty path.
  request.inventory = &inventoryUse;
  // Now that --inventory is known: the default log lies beside that file, also when --no-inventory
  // keeps the file itself out of use.
  if (auditPath.empty()) auditPath = DefaultAuditPath(inventoryPath);
  // No handler for UsageError surrounds this branch, so it writes its errors and returns by
  // itself. A UsageError thrown here would reach main, which knows it only as an unknown error and
  // ends with 1 instead of 2.
  if (*audit) {
    if (noAudit) {
      std::cerr << "norvane-cli: audit reads the audit log, which --no-audit turns off\n";
      return kExitUsage;
    }
    // Before the filters are parsed, because verify checks the whole chain and takes neither
    // --since nor --mac.
    if (*auditVerify) return RunAuditVerify(auditPath);
    std::optional<InventoryTime> since;
    std::optional<MacBytes> mac;
    // The assignment inside the test is meant: a time that parses is kept in `since`, one that
    // does not leaves it empty and ends the run. Without --since it stays empty, which means no
    // limit. The current time is the base for relative texts such as -1d.
    if (!auditSince.empty() && !(since = ParseInventoryTime(auditSince, InventoryNow()))) {
      std::cerr << "norvane-cli: --since: not a time (2026-12-01, 2026-12-01T08:00:00Z, -1d): " << ForStderr(auditSince)
                << "\n";
      return kExitUsage;
    }
    if (!auditMac.empty() && !(mac = ParseMac(auditMac))) {
      std::cerr << "norvane-cli: not a MAC address: " << ForStderr(auditMac) << "\n";
      return kExitUsage;
    }
    return RunAudit(auditPath, request.format, since, mac);
  }
  if (reading) {
    if (noInventory) {
      std::cerr << "norvane-cli: " << request.command << " reads the inventory, which --no-inventory turns off\n";
      return kExitUsage;
    }
    // A handler of its own, as the one for the checks ended above; the throws below rely on it for
    // kExitUsage.
    try {
      if (*inventoryCommand) {
        std::optional<InventoryTime> before;
        if (!pruneText.empty()) {
          // An empty `before` prunes nothing. When a time is given, inventoryUse was made without
          // its read-only setting above, by the same test of pruneText.
          before = ParseInventoryTime(pruneText, InventoryNow());
          if (!before)
            throw UsageError{"--prune-before: not a time (2026-12-01, 2026-12-01T08:00:00Z, -30d): " + pruneText};
        }
        return RunInventory(inventoryUse, request.format, before);
      }
      if (*history) {
        const auto mac = ParseMac(historyMac);
        if (!mac) throw UsageError{"not a MAC address: " + historyMac};
        // With --no-audit the path is passed empty, so the log is not named to the command at all.
        return RunHistory(inventoryUse, request.format, *mac, noAudit ? std::string() : auditPath);
      }
      // What is left is diff: audit, inventory and history have returned by now. With neither
      // --since nor --baseline, both optionals stay empty and the latest scan is compared with the
      // one before.
      std::optional<InventoryTime> since;
      if (!sinceText.empty()) {
        since = ParseInventoryTime(sinceText, InventoryNow());
        if (!since) throw UsageError{"--since: not a time (2026-12-01, 2026-12-01T08:00:00Z, -1d): " + sinceText};
      }
      if (!sinceText.empty() && !baselinePath.empty()) throw UsageError{"give --since or --baseline, not both"};
      std::optional<std::string> baseline;
      // Read only after the two options were found not to conflict, so a refused command line does
      // not first wait for standard input.
      if (!baselinePath.empty()) baseline = ReadInputFile(baselinePath, "--baseline ");
      return RunDiff(inventoryUse, request.format, since, baseline, baselinePath);
    } catch (const UsageError& e) {
      std::cerr << "norvane-cli: " << ForStderr(e.text) << "\n";
      return kExitUsage;
    }
  }

  // Made this late because it takes `network` with the checked ports and the chosen interface, and
  // `timeouts` with the checked write limit.
  Session session(network, timeouts, verbose);
  if (!session.Start()) return kExitFailed;
  CameraSession& cameras = session.Cameras();
  // Every change the session makes to a camera is recorded before it is told;
  // a log that cannot be written is said, and the command still runs and tells
  // its outcome. A scan changes nothing and leaves the log alone.
  std::optional<AuditRecorder> auditRecorder;
  // Declared after the recorder, and the recorder after the session. Locals go in reverse order,
  // so the connection ends first, then the recorder, and last the session whose cameras it was
  // made with.
  Connection auditFailed;
  if (!noAudit && !*scan) {
    Result<AuditLog> log = AuditLog::Open(auditPath, ProcessActor(*watch ? "watch" : "cli"), NORVANE_VERSION);
    if (log) {
      auditRecorder.emplace(cameras, std::move(*log));
      // The recorder can fail long after it was opened, for instance on a disk that fills up. That
      // is reported through this signal, while the command keeps its own exit status.
      auditFailed = auditRecorder->failed.Connect(
          [](const Error& error) { std::cerr << "norvane-cli: " << ForStderr(error.Message()) << "\n"; });
    } else {
      std::cerr << "norvane-cli: " << ForStderr(log.GetError().Message()) << "; no audit record is written\n";
    }
  }
  // One of these is true, so their order does not matter, but the last line does: whatever no test
  // catches runs as update. A new command therefore needs its own test above it.
  if (*scan) return RunScan(cameras, request);
  if (*watch) return RunWatch(cameras, session.Loop(), request, watching);
  if (*setIp) return RunSetIp(cameras, request);
  if (*dhcp) return RunMode(cameras, request, SelectMode::kDhcp);
  if (*autoIp) return RunMode(cameras, request, SelectMode::kAutoIp);
  if (*reboot) return RunRestart(cameras, request, ListOp::kReboot);
  if (*factory) return RunRestart(cameras, request, ListOp::kFactory);
  if (*setMac) return RunSetMac(cameras, request);
  if (*apply) return RunApply(cameras, request);
  return RunUpdate(cameras, session.Loop(), request);
}

}  // namespace

// Whatever escapes (a full disk, memory running out) ends the run with a message
// and a failure status, not an abort and a core dump.
int main(int argc, char** argv) {
  // Run handles its usage errors itself; this is for what it does not expect. The second handler
  // takes exceptions that are not derived from std::exception.
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "norvane-cli: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "norvane-cli: stopped by an unknown error\n");
  }
  // Reached only after one of the handlers, since the try block returns. It is the same status the
  // help gives for a failure.
  return 1;
}

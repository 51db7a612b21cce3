#include "Commands.h"

#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <set>
#include <sstream>

#include "CommandSteps.h"
#include "InterruptCount.h"
#include "InventoryCommands.h"
#include "TerminalText.h"
#include "UpdateDisplay.h"
#include "discovery/CameraText.h"
#include "discovery/ScanDiagnosis.h"
#include "net/AtomicFile.h"
#include "session/FirmwareProof.h"

namespace norvane::cli {

namespace {

// Room for the last search after a camera's time to come back is over.
constexpr std::chrono::seconds kCommandGuardAfterReturn{30};

}  // namespace

int RunScan(CameraSession& session, const Request& request) {
  CameraOperations& operations = session.Operations();
  const CameraTable& found = operations.Table();
  // Ctrl+C ends the search; what was found is printed.
  const InterruptCount interrupts;
  // On a terminal a line on standard error tells how far the search is.
  const bool live = StderrIsTerminal() && CurrentVerbosity() != Verbosity::kQuiet;
  auto shownAt = std::chrono::steady_clock::time_point{};
  int shownCameras = -1;
  auto stop = [&] {
    const int cameras = found.RowCount() - found.UnansweredCount();
    if (live &&
        (cameras != shownCameras || std::chrono::steady_clock::now() - shownAt >= std::chrono::milliseconds(200))) {
      shownAt = std::chrono::steady_clock::now();
      shownCameras = cameras;
      std::fprintf(stderr, "\r\x1b[2KSearching: %ld search(es) sent, %d camera(s) found (Ctrl+C to stop)",
                   session.Scan().SearchesSent(), cameras);
      std::fflush(stderr);
    }
    return interrupts.Count() > 0;
  };
  const auto started = std::chrono::steady_clock::now();
  bool endedEarly = false;  // by --expect or Ctrl+C: cameras may not have answered yet
  Status searched;
  if (request.expect > 0) {
    // Ends once that many answered, a search period later (for a clone's later answer).
    const Result<bool> reached = operations.SearchFor(request.expect, request.scanTime, stop);
    searched = reached.ToStatus();
    endedEarly = (reached && *reached) || interrupts.Count() > 0;
  } else {
    searched = operations.Search(request.scanTime, [&] { return endedEarly = stop(); });
  }
  const auto durationMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
  if (live) std::fprintf(stderr, "\r\x1b[2K");
  if (!searched) {
    Explain(DiagnoseScan(false, searched, request.network));
    return kExitFailed;
  }
  // Only cameras that answered a search of this run are listed; records that
  // answered none are counted, not shown.
  const CameraTable& table = operations.Table();
  std::vector<int> answered;
  for (int row = 0; row < table.RowCount(); ++row) {
    if (table.Row(row).answered) answered.push_back(row);
  }
  const ListingReader reader = ColourOnStdout()     ? ListingReader::kColourTerminal
                               : StdoutIsTerminal() ? ListingReader::kTerminal
                                                    : ListingReader::kFileOrPipe;
  WriteCameraList(table, answered, request.format, std::cout, reader, request.tableWidth);
  const ScanDiagnosis diagnosis = DiagnoseScan(operations.ReplySeen(), {}, request.network);
  Explain(diagnosis);
  if (diagnosis.noSearchSent) return kExitFailed;  // an empty list would be no answer at all
  // Only a whole scan is remembered: one ended early would tell of cameras gone that only had not answered yet.
  if (request.inventory != nullptr && !endedEarly) RecordScan(*request.inventory, table, answered, durationMs);
  // A flooding source is told once, by itself, not as its records.
  const std::vector<FloodingSource> floods = operations.Floods();
  for (const FloodingSource& flood : floods) {
    std::cerr << "norvane-cli: " << FloodingSourceText(flood)
              << ": a flooding source, not cameras; its records were not listed\n";
  }
  std::set<Ipv4Octets> flooding;
  for (const FloodingSource& flood : floods) flooding.insert(flood.source);
  long floodRows = 0;
  for (int row = 0; row < table.RowCount(); ++row) {
    floodRows += !table.Row(row).answered && flooding.count(table.Row(row).origin.source) != 0 ? 1 : 0;
  }
  if (const long ignored = table.UnansweredCount() - floodRows + operations.UnansweredDropped(); ignored > 0) {
    std::cerr << "norvane-cli: " << ignored << (ignored == 1 ? " record" : " records")
              << " answered no search of this run (late answers, or made up by another host) and "
              << (ignored == 1 ? "was" : "were") << " not listed\n";
  }
  if (const long dropped = operations.CamerasDropped(); dropped > 0) {
    std::cerr << "norvane-cli: " << dropped << (dropped == 1 ? " camera" : " cameras")
              << " not listed: the table holds " << kMaxCameraRows << " cameras\n";
  }
  if (const int cameras = static_cast<int>(answered.size()); cameras < request.expect) {
    std::cerr << "norvane-cli: expected at least " << request.expect << " cameras, found " << cameras << "\n";
    return kExitFailed;
  }
  return interrupts.Count() > 0 ? kExitInterrupted : kExitDone;
}

namespace {

// Prints the change from the packets the operations planned for these cameras, so the new values
// shown are computed there and not a second time here. Findings of the checks are refused as they
// are when sending, unless the request forces them.
int PlanSetIp(CameraOperations& operations, const Request& request, const IpSettings& settings) {
  const Result<std::vector<CameraPacket>> planned = operations.PlanIpChange(request.cameras, settings, request.force);
  if (!planned && planned.GetError().code == ErrorCode::kIpChangeFindings) return RefusedFindings(planned.GetError());
  if (!planned) return Refused(planned.GetError());
  std::vector<PlannedLine> lines;
  for (const CameraPacket& record : *planned) {
    const MacBytes mac = record.Get(fields::macAddr);
    const CameraRow* row = operations.Row(mac);
    // Current values come from the camera's row in the table. Without a row the planned packet
    // stands in, and mask, gateway and DNS then show the same value in both columns.
    const CameraPacket& now = row ? row->packet : record;
    const PlannedLine camera = CameraLine(operations, mac);
    AddSetting(lines, camera, "IP Address", FormatIpAddr(now.Get(fields::ipAddr)),
               FormatIpAddr(record.Get(fields::newIpAddr)));
    for (const auto& [name, field] : {std::pair{"Net Mask", fields::netMask}, std::pair{"Gateway", fields::gateway},
                                      std::pair{"DNS1", fields::dns1}, std::pair{"DNS2", fields::dns2}}) {
      AddSetting(lines, camera, name, FormatIpAddr(now.Get(field)), FormatIpAddr(record.Get(field)));
    }
  }
  PrintPlan(request, lines, planned->size());
  return kExitDone;
}

}  // namespace

// Needs `request.ip` to be set, as it is read without a test. The settings are filled in only
// after the cameras are chosen: for a choice by network, the camera list has no final size before
// that.
int RunSetIp(CameraSession& session, Request& request) {
  CameraOperations& operations = session.Operations();
  if (!ChooseCameras(operations, request)) return kExitFailed;
  if (!ClonesAllowed(operations, request)) return kExitFailed;
  IpSettings settings;
  settings.address = *request.ip;
  // One address is given for the whole command, so more than one camera asks for consecutive
  // addresses; a single camera takes the address as it is.
  settings.consecutive = request.cameras.size() > 1;
  settings.gateway = request.gateway;
  settings.mask = request.mask;
  settings.dns1 = request.dns1;
  settings.dns2 = request.dns2;
  if (request.dryRun) return PlanSetIp(operations, request, settings);
  const auto before = AddressesOf(operations, request.cameras);
  const Result<SentCommand> sent = operations.SetIp(request.cameras, settings, request.force);
  if (!sent && sent.GetError().code == ErrorCode::kIpChangeFindings) return RefusedFindings(sent.GetError());
  if (!sent) return Refused(sent.GetError());
  return VerifyAndReport(operations, request, *sent, "to answer with their new settings", before);
}

// Switches DHCP or Auto-IP on or off, as `request.on` says. There is no findings branch as for an
// address change: any error from sending is a plain refusal.
int RunMode(CameraSession& session, Request& request, SelectMode mode) {
  CameraOperations& operations = session.Operations();
  if (!ChooseCameras(operations, request)) return kExitFailed;
  if (!ClonesAllowed(operations, request)) return kExitFailed;
  if (request.dryRun) {
    const std::uint32_t flag = mode == SelectMode::kDhcp ? FLAG_DHCP : FLAG_AUTO_IP;
    std::vector<PlannedLine> lines;
    for (const MacBytes& mac : request.cameras) {
      const CameraRow* row = operations.Row(mac);
      // A camera without a row is shown as "off", since no flag of it can be read.
      const bool now = row != nullptr && row->packet.HasFlag(flag);
      AddSetting(lines, CameraLine(operations, mac), mode == SelectMode::kDhcp ? "DHCP" : "Auto-IP", now ? "on" : "off",
                 request.on ? "on" : "off");
    }
    PrintPlan(request, lines, request.cameras.size());
    return kExitDone;
  }
  const auto before = AddressesOf(operations, request.cameras);
  const Result<SentCommand> sent = operations.SetMode(request.cameras, mode, request.on);
  if (!sent) return Refused(sent.GetError());
  return VerifyAndReport(
      operations, request, *sent,
      std::string("to answer with ") + (mode == SelectMode::kDhcp ? "DHCP " : "Auto-IP ") + (request.on ? "on" : "off"),
      before);
}

int RunRestart(CameraSession& session, Request& request, ListOp op) {
  CameraOperations& operations = session.Operations();
  if (!ChooseCameras(operations, request)) return kExitFailed;
  if (!ClonesAllowed(operations, request)) return kExitFailed;
  if (request.dryRun) {
    std::vector<PlannedLine> lines;
    for (const MacBytes& mac : request.cameras) {
      // The current value stays empty because a restart or reset has no earlier value to compare
      // with.
      AddSetting(lines, CameraLine(operations, mac), op == ListOp::kReboot ? "restart" : "factory settings", "",
                 op == ListOp::kReboot ? "restarted" : "reset");
    }
    PrintPlan(request, lines, request.cameras.size());
    return kExitDone;
  }
  const auto before = AddressesOf(operations, request.cameras);
  const Result<SentCommand> sent = operations.Restart(request.cameras, op);
  if (!sent) return Refused(sent.GetError());
  return VerifyAndReport(operations, request, *sent,
                         op == ListOp::kReboot ? "to restart and answer again" : "to restart with factory settings",
                         before);
}

// Works on the first named camera only, so the list must hold at least one. It searches for named
// cameras directly instead of choosing by network, which also lets the request stay const.
int RunSetMac(CameraSession& session, const Request& request) {
  CameraOperations& operations = session.Operations();
  if (!FindCameras(operations, request)) return kExitFailed;
  if (!ClonesAllowed(operations, request)) return kExitFailed;
  if (request.dryRun) {
    // The checked packet is not used beyond its success: the dry run makes the check to be refused
    // for findings just as sending would be, then prints the two MAC addresses.
    const Result<CameraPacket> command = operations.CheckedMacChange(request.cameras[0], request.newMac, request.force);
    if (!command && command.GetError().code == ErrorCode::kMacChangeFindings)
      return RefusedFindings(command.GetError());
    if (!command) return Refused(command.GetError());
    std::vector<PlannedLine> lines;
    AddSetting(lines, CameraLine(operations, request.cameras[0]), "MAC Address", FormatMacUpper(request.cameras[0]),
               FormatMacUpper(request.newMac));
    PrintPlan(request, lines, 1);
    return kExitDone;
  }
  const auto before = AddressesOf(operations, request.cameras);
  const Result<SentCommand> sent = operations.SetMac(request.cameras[0], request.newMac, request.force);
  if (!sent && sent.GetError().code == ErrorCode::kMacChangeFindings) return RefusedFindings(sent.GetError());
  if (!sent) return Refused(sent.GetError());
  return VerifyAndReport(operations, request, *sent, "to answer with the new MAC address", before);
}

namespace {

// Why a camera does not count as updated, for standard error.
std::string NotUpdatedReason(const Rollout& rollout, const CameraRollout& camera, const std::string& expected) {
  // An update can succeed and still not count, when the firmware that came back is not the one
  // asked for. With 2.1 expected and 2.0 running afterwards, the text is "came back on 2.0, not
  // the expected 2.1"; other cases give the outcome and, if there is one, its reason.
  if (camera.outcome == RolloutOutcome::kUpdated && !rollout.UpdatedAsExpected(camera)) {
    return "came back on " + camera.firmwareAfter + ", not the expected " + expected;
  }
  std::string text(ToString(camera.outcome));
  if (!camera.reason.empty()) text += ": " + camera.reason;
  return text;
}

// What an update would do: the cameras in the order they would start, where
// the image would go, and the firmware each runs now.
int PlanUpdate(CameraOperations& operations, const Rollout& rollout, const Request& request,
               const FirmwareImage& image) {
  if (const Status allowed = operations.CanUpdate(request.cameras); !allowed) return Refused(allowed.GetError());
  std::vector<PlannedLine> lines;
  const std::string upload = "upload " + ForStdout(image.fileName);
  std::vector<std::string> alreadyOn;
  for (const MacBytes& mac : request.cameras) {
    const CameraRow* row = operations.Row(mac);
    const std::string now = row ? FirmwareText(row->packet) : "";
    // A camera left alone keeps what it has: its line changes nothing.
    const bool leftAlone = row != nullptr && rollout.AlreadyOn(CurrentRecord(*row));
    if (leftAlone) alreadyOn.push_back(FormatMacUpper(mac));
    AddSetting(lines, CameraLine(operations, mac), "firmware", now, leftAlone ? now : upload);
  }
  // With --format json the plan is the document on standard output.
  std::ostream& words = request.format == ListingFormat::Json ? std::cerr : std::cout;
  words << "In this order, " << DescribePlan(request.plan) << ":\n";
  PrintPlan(request, lines, request.cameras.size());
  for (const std::string& mac : alreadyOn) {
    words << ForStdout(AlreadyOnText(rollout.ExpectedVersion())) << ": " << mac
          << " would get nothing (--reinstall sends it the image all the same)\n";
  }
  return kExitDone;
}

}  // namespace

namespace {

// Writes the report as it stands now, beside the room reserved for the last
// one (which a later kill would never write); false, with the reason on
// standard error, when it cannot.
bool WriteStandingReport(const std::string& path, const RolloutReport& report) {
  std::ostringstream json;
  report.WriteJson(json);
  if (const Status written = WriteFileAtomically(path, json.str()); !written) {
    std::cerr << "norvane-cli: " << ForStderr(written.GetError().Message()) << "\n";
    return false;
  }
  return true;
}

// The live view's redraw timer, apart from the session's own timers.
constexpr int kUpdateViewTimer = 9000;

// Stops a timer whose task refers to what goes out of scope with it.
struct TimerGuard {
  TimerGuard(EventLoop& loop, int id) : loop(loop), id(id) {}
  EventLoop& loop;
  int id;
  // A copy would stop the timer when it went out of scope, while the original still relied on it.
  TimerGuard(const TimerGuard&) = delete;
  TimerGuard& operator=(const TimerGuard&) = delete;
  ~TimerGuard() { loop.KillTimer(id); }
};

}  // namespace

int RunUpdate(CameraSession& session, PollEventLoop& loop, Request& request) {
  CameraOperations& operations = session.Operations();
  Rollout& rollout = session.Rollouts();
  // The image is checked before any camera is searched for, let alone connected.
  const Result<CheckedImage> checked = CheckImage(request.imagePath);
  if (!checked) return Refused(checked.GetError());
  const std::shared_ptr<const FirmwareImage>& image = checked->image;
  // With --format json the report is the result on standard output; what
  // tells how the update goes is on standard error, as lines.
  const bool json = request.format == ListingFormat::Json;
  FILE* const text = json && CurrentVerbosity() != Verbosity::kQuiet ? stderr : stdout;
  std::fprintf(text, "Image %s: %s, SHA-256 %s\n", ForStdout(image->fileName).c_str(),
               ImageSizeText(image->bytes.size()).c_str(), image->sha256Hex.c_str());
  if (const std::string& reason = checked->textLikeReason; !reason.empty()) {
    if (!request.force) {
      std::cerr << "norvane-cli: " << ForStderr(image->fileName) << " looks like text, not firmware: " << reason
                << "; nothing was sent. Add --force to send it anyway.\n";
      return kExitFailed;
    }
    std::cerr << "norvane-cli: " << ForStderr(image->fileName) << " looks like text (" << reason
              << "); sent as --force asks\n";
  }
  std::fflush(text);
  if (!ChooseCameras(operations, request)) return kExitFailed;
  rollout.SetExpectedVersion(request.expectVersion);
  rollout.SetReinstall(request.reinstall);
  if (request.dryRun) return PlanUpdate(operations, rollout, request, *image);
  ReservedFile reportFile;
  if (!request.reportPath.empty()) {
    const RolloutImage described{image->fileName, image->bytes.size(), image->sha256Hex};
    const std::size_t room = RolloutReport::ExpectedJsonSize(described, request.plan, request.cameras.size());
    if (!ReserveReport(reportFile, request.reportPath, room)) return kExitUsage;
  }
  rollout.SetReturnTime(request.returnTime);

  UpdateDisplay display(text,
                        text == stdout && StdoutIsTerminal() ? StdoutTerminalSize : std::function<TerminalSize()>{},
                        text == stdout ? ColourOnStdout() : ColourOnStderr());
  for (const MacBytes& mac : request.cameras) {
    const CameraRow& row = *operations.Row(mac);
    const Ipv4Octets& source = CurrentOrigin(row).source;
    display.AddCamera(mac, FormatIpAddr(source == Ipv4Octets{} ? row.packet.Get(fields::ipAddr) : source));
  }
  Connections following;
  following += rollout.events.progress.Connect([&](const CameraPacket& camera, const UpdateProgressMsg& msg) {
    display.OnProgress(camera.Get(fields::macAddr), msg, std::chrono::steady_clock::now());
  });
  following += rollout.events.settled.Connect([&](const MacBytes& mac, const std::string& text) {
    const CameraRollout* camera = rollout.Report().Find(mac);
    display.OnSettled(mac, text, camera != nullptr && rollout.Done(*camera), std::chrono::steady_clock::now());
  });
  // Ctrl+C, SIGTERM or SIGHUP (a service manager's stop, a dropped session,
  // a controller's time-out): the first starts no further camera, the second
  // ends the run. Each is acted on as it comes, in the loop.
  std::function<void()> onSignal;
  const InterruptCount interrupts(InterruptCount::Signals::kCtrlCAndStops, &loop, [&onSignal] { onSignal(); });
  bool stopping = false;
  auto endNow = [&interrupts] { return interrupts.Count() >= 2; };
  onSignal = [&] {
    if (interrupts.Count() >= 1 && !stopping) {
      stopping = true;
      rollout.StartNoMore();
      const std::string note = std::string("stopping") + (interrupts.ByCtrlC() ? "" : " on ") +
                               (interrupts.ByCtrlC() ? "" : interrupts.FirstSignalName()) +
                               ": no further camera starts, those at work finish (Ctrl+C again to end now)";
      if (text == stdout && StdoutIsTerminal()) {
        display.SetNote(note);
      } else {
        std::cerr << "norvane-cli: " << note << "\n";
      }
      // Whatever comes next (a service manager's SIGKILL after its time-out),
      // the report tells already how each camera stands.
      if (!request.reportPath.empty()) {
        RolloutReport standing = rollout.Report();
        standing.OnRunStopped();
        (void)WriteStandingReport(request.reportPath, standing);
      }
    }
    if (endNow()) loop.Quit();
  };
  // What changed since the last redraw is drawn within a fraction of a second.
  loop.SetTimer(kUpdateViewTimer, UpdateDisplay::kRedrawEvery, [&] {
    onSignal();
    display.Flush(std::chrono::steady_clock::now());
  });
  const TimerGuard redraws{loop, kUpdateViewTimer};
  const auto started = std::chrono::steady_clock::now();
  double batchSeconds = 0;  // uploads and writes, without the wait for cameras to come back
  for (int attempt = 0;; ++attempt) {
    const auto batchStarted = std::chrono::steady_clock::now();
    if (attempt == 0) {
      const Result<SentCommand> sent = operations.Update(request.cameras, image, request.plan);
      if (!sent) return Refused(sent.GetError());
    } else if (const Status retried = rollout.Retry(); !retried && !IsProgressPortError(retried.GetError())) {
      return Refused(retried.GetError());
    }
    operations.WaitForCommands(kCommandGuard);
    batchSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - batchStarted).count();
    if (endNow()) break;
    // Each camera that wrote its image is searched for until it is back or its time is over.
    rollout.AwaitFirmware(request.returnTime + kCommandGuardAfterReturn);
    if (endNow() || stopping || !rollout.CanRetry() || attempt >= request.retries) break;
    std::fprintf(text, "Retrying %zu camera(s) that failed or were skipped\n", rollout.ToRetry().size());
    std::fflush(text);
  }
  // A second signal: the uploads still running stop here; the report says
  // what became of each camera up to now, and which hold the image.
  if (endNow()) rollout.StopNow();
  following.Clear();
  display.Finish();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  std::size_t updated = 0, alreadyOn = 0;
  for (const CameraRollout& camera : rollout.Report().Cameras()) {
    if (rollout.UpdatedAsExpected(camera)) {
      ++updated;
    } else if (rollout.Done(camera)) {
      ++alreadyOn;
    } else {
      std::cerr << "norvane-cli: "
                << Red(FormatMacUpper(camera.mac) + " was not updated (" +
                           ForStderr(NotUpdatedReason(rollout, camera, request.expectVersion)) + ")",
                       ColourOnStderr())
                << "\n";
    }
  }
  int status = interrupts.Count() > 0                          ? interrupts.ExitStatus()
               : updated + alreadyOn == request.cameras.size() ? kExitDone
                                                               : kExitFailed;
  if (!request.reportPath.empty()) {
    std::ostringstream report;
    rollout.Report().WriteJson(report);
    if (!WriteReport(reportFile, report.str())) status = kExitFailed;
  }
  if (json) {
    rollout.Report().WriteJson(std::cout);
    std::cout.flush();
  }
  if (request.inventory != nullptr) {
    std::vector<CameraResult> results;
    for (const CameraRollout& camera : rollout.Report().Cameras()) {
      CameraResult& result = results.emplace_back();
      result.mac = camera.mac;
      result.address = camera.address;
      result.outcome = std::string(ToString(camera.outcome));
      result.reason = NotUpdatedReason(rollout, camera, request.expectVersion);
      if (rollout.Done(camera)) result.reason.clear();
    }
    RecordResults(*request.inventory, "update", image->fileName + " (" + image->sha256Hex + ")", results);
  }
  // "3 of 5 camera(s) updated, 2 already on 2.0.1, in ...": those left alone are no updates, but done.
  if (endNow()) {
    // Ended at once: what is known is no update; the cameras holding the image are the news.
    const std::vector<MacBytes> holding = rollout.Report().HoldingImage();
    for (const MacBytes& mac : holding) {
      std::cerr << "norvane-cli: " << FormatMacUpper(mac) << " holds the image and may restart on it\n";
    }
    std::fprintf(text,
                 "Stopped before the end: %zu of %zu camera(s) seen back on the new firmware, %zu hold the image "
                 "and may restart on it, in %.2f s\n",
                 updated, request.cameras.size(), holding.size(), seconds);
    return status;
  }
  const std::string leftAlone = alreadyOn == 0 ? std::string()
                                               : ", " + std::to_string(alreadyOn) + " already on " +
                                                     ForStdout(request.expectVersion) + ",";
  std::fprintf(text, "%zu of %zu camera(s) updated%s in %.2f s; uploads and writes took %.2f s\n", updated,
               request.cameras.size(), leftAlone.c_str(), seconds, batchSeconds);
  return status;
}

}  // namespace norvane::cli

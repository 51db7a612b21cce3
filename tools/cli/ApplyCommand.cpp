// norvane-cli apply: an addressing plan checked as a whole against itself and
// the cameras that answer, then sent wave by wave, each camera verified by a
// fresh answer from its planned address.
#include <algorithm>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include "CommandSteps.h"
#include "Commands.h"
#include "InterruptCount.h"
#include "InventoryCommands.h"
#include "TerminalText.h"
#include "discovery/CameraText.h"
#include "net/AtomicFile.h"

namespace norvane::cli {

namespace {

// The settings a dry run shows of one line: those the plan changes.
void AddChanges(std::vector<PlannedLine>& lines, const PlannedLine& camera, const PlannedChange& change) {
  const std::vector<SettingChange> settings = ChangedSettings(change);
  for (const SettingChange& setting : settings) AddSetting(lines, camera, setting.name, setting.now, setting.next);
  // A camera with nothing to change still gets one row. Without it the table and the JSON of
  // PrintPlan would leave the camera out while the count at the end includes it.
  if (settings.empty()) AddSetting(lines, camera, "(nothing to change)", "", "");
}

// The result of a line that was not sent.
CameraResult NotSent(const PlanLine& line, const std::string& address, std::string reason) {
  CameraResult result;
  result.line = line.line;
  result.mac = line.mac;
  result.address = address;
  // A plan line need not name an address. The camera then keeps the one it has, and TellResult
  // draws no arrow between equal addresses.
  result.newAddress = line.ip ? FormatIpAddr(*line.ip) : address;
  // RunApply picks these lines out by this exact text when it reports, so the two must change
  // together.
  result.outcome = "not sent";
  result.reason = std::move(reason);
  result.changed = false;
  return result;
}

}  // namespace

int RunApply(CameraSession& session, const Request& request) {
  CameraOperations& operations = session.Operations();
  const std::vector<PlanLine>& plan = request.planLines;
  std::vector<MacBytes> macs;
  for (const PlanLine& line : plan) {
    if (std::find(macs.begin(), macs.end(), line.mac) == macs.end()) macs.push_back(line.mac);
  }
  // Every camera of the plan is searched for; those that stay silent are findings.
  {
    const WaitingLine waiting("Searching for the plan's " + std::to_string(macs.size()) + " camera(s), up to " +
                              SecondsText(request.timeout) + "...");
    const Result<std::vector<MacBytes>> missing = operations.Find(macs, request.timeout);
    if (!missing) {
      Explain(DiagnoseScan(false, missing.GetError(), request.network));
      return kExitFailed;
    }
    if (missing->size() == macs.size()) Explain(DiagnoseScan(operations.ReplySeen(), {}, request.network));
  }
  const std::vector<std::string> findings = operations.PlanFindings(plan);
  for (const std::string& finding : findings) std::cerr << "norvane-cli: " << ForStderr(finding) << "\n";
  if (!findings.empty() && !request.force && !request.dryRun) {
    std::cerr << "norvane-cli: " << findings.size() << (findings.size() == 1 ? " finding" : " findings")
              << " in the plan; nothing was sent. Mend the plan, or add --force to send it anyway\n";
    return kExitFailed;
  }

  // A line is sent once: a MAC address named again, or one that did not
  // answer, is reported and left.
  std::map<MacBytes, std::string> before = AddressesOf(operations, macs);
  std::vector<const PlanLine*> toSend;
  std::vector<CameraResult> results(plan.size());
  std::set<MacBytes> taken;
  std::map<int, std::size_t> resultOfLine;
  for (std::size_t i = 0; i < plan.size(); ++i) {
    const PlanLine& line = plan[i];
    resultOfLine[line.line] = i;
    if (!taken.insert(line.mac).second) {
      results[i] = NotSent(line, before[line.mac], "its MAC address is on an earlier line");
    } else if (operations.Row(line.mac) == nullptr) {
      results[i] = NotSent(line, "", "the camera did not answer");
    } else {
      toSend.push_back(&line);
    }
  }

  if (request.dryRun) {
    std::vector<PlannedLine> lines;
    for (const PlanLine* line : toSend) {
      AddChanges(lines, CameraLine(operations, line->mac), PlanChange(operations.Row(line->mac)->packet, *line));
    }
    PrintPlan(request, lines, toSend.size());
    if (findings.empty() || request.force) return kExitDone;
    std::cerr << "norvane-cli: " << findings.size() << (findings.size() == 1 ? " finding" : " findings")
              << " in the plan: mend it, or add --force to send it anyway\n";
    return kExitFailed;
  }

  ReservedFile reportFile;
  if (!request.reportPath.empty() &&
      !ReserveReport(reportFile, request.reportPath,
                     ExpectedResultsJsonSize("apply", results.size(), request.planPath))) {
    return kExitUsage;
  }
  const bool json = request.format == ListingFormat::Json;
  const InterruptCount interrupts;
  const std::size_t wave = request.plan.parallel > 0 ? static_cast<std::size_t>(request.plan.parallel) : toSend.size();
  for (std::size_t first = 0; first < toSend.size(); first += wave) {
    const std::vector<const PlanLine*> lines(toSend.begin() + static_cast<long>(first),
                                             toSend.begin() + static_cast<long>(std::min(first + wave, toSend.size())));
    if (interrupts.Count() > 0) {
      for (const PlanLine* line : lines) {
        results[resultOfLine[line->line]] = NotSent(*line, before[line->mac], "the operator stopped the run");
      }
      continue;
    }
    // What each line changes, before its camera's row shows the new settings.
    std::vector<PlanLine> sending;
    std::map<MacBytes, PlannedChange> changes;
    for (const PlanLine* line : lines) {
      const CameraRow* row = operations.Row(line->mac);
      if (row == nullptr) {
        results[resultOfLine[line->line]] = NotSent(*line, before[line->mac], "the camera is no longer listed");
        continue;
      }
      sending.push_back(*line);
      changes[line->mac] = PlanChange(row->packet, *line);
    }
    if (sending.empty()) continue;
    const Result<SentCommand> sent = operations.ApplyPlan(sending, {request.planPath, request.planSha256});
    if (!sent) return Refused(sent.GetError());
    const std::vector<CameraOutcome> outcomes = AwaitOutcomes(operations, request, *sent,
                                                              "of lines " + std::to_string(sending.front().line) +
                                                                  " to " + std::to_string(sending.back().line) +
                                                                  " to answer from their planned addresses");
    for (std::size_t k = 0; k < outcomes.size() && k < sending.size(); ++k) {
      const PlanLine& line = sending[k];
      CameraResult result = ResultOf(outcomes[k], before[line.mac], request);
      const PlannedChange& change = changes[line.mac];
      result.line = line.line;
      result.newAddress = FormatIpAddr(change.next.Get(fields::ipAddr));
      result.changed = change.Changes();
      TellResult(result, !json);
      results[resultOfLine[line.line]] = std::move(result);
    }
  }

  int status = interrupts.Count() > 0 ? kExitInterrupted : kExitDone;
  std::size_t verified = 0;
  for (const CameraResult& result : results) {
    if (result.outcome == "verified") {
      ++verified;
    } else if (status == kExitDone) {
      status = kExitFailed;
    }
    if (result.outcome == "not sent") TellResult(result, !json);
  }
  if (json) WriteResultsJson(std::cout, "apply", results, request.planPath);
  if (request.inventory != nullptr) RecordResults(*request.inventory, "apply", request.planPath, results);
  if (!request.reportPath.empty()) {
    std::ostringstream report;
    WriteResultsJson(report, "apply", results, request.planPath);
    if (!WriteReport(reportFile, report.str())) status = kExitFailed;
  }
  (json ? std::cerr : std::cout) << verified << " of " << plan.size() << " line(s) applied and verified\n";
  return status;
}

}  // namespace norvane::cli

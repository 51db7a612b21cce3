// The steps the commands share: finding their cameras, showing a dry run,
// refusing, and verifying and telling what became of each camera.
#include "CommandSteps.h"

#include <algorithm>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "InventoryCommands.h"
#include "TerminalText.h"
#include "base/DisplayText.h"
#include "base/JsonText.h"
#include "base/MachineJson.h"
#include "discovery/CameraText.h"
#include "discovery/ScanDiagnosis.h"

namespace norvane::cli {

// "10 s", "2.5 s".
std::string SecondsText(std::chrono::milliseconds time) {
  char text[32];
  // The format drops trailing zeros, so 10000 ms gives 10 and 2500 ms gives 2.5. Its six
  // significant digits stay well within the buffer.
  std::snprintf(text, sizeof text, "%g s", static_cast<double>(time.count()) / 1000.0);
  return text;
}

// Why a search found nobody, or could not start, on standard error; nothing
// when a reply arrived.
void Explain(const ScanDiagnosis& diagnosis) {
  if (diagnosis.Empty()) return;
  std::cerr << "norvane-cli: " << ForStderr(diagnosis.headline) << "\n";
  for (const std::string& reason : diagnosis.reasons) std::cerr << "  - " << ForStderr(reason) << "\n";
}

// Searches until every named camera has answered. Names the ones that did not.
bool FindCameras(CameraOperations& operations, const Request& request) {
  // Held in a variable so that it lasts until the function returns; an unnamed temporary would be
  // gone before the search began.
  const WaitingLine waiting("Searching for " + std::to_string(request.cameras.size()) + " camera(s), up to " +
                            SecondsText(request.timeout) + "...");
  const Result<std::vector<MacBytes>> missing = operations.Find(request.cameras, request.timeout);
  if (!missing) {
    // The search itself failed, so there is no list of silent cameras to name, only the error to
    // explain.
    Explain(DiagnoseScan(false, missing.GetError(), request.network));
    return false;
  }
  for (const MacBytes& mac : *missing) std::cerr << "norvane-cli: no answer from " << FormatMacUpper(mac) << "\n";
  // One silent camera is enough to fail, even if all the others answered. RunApply is more lenient
  // and leaves out just the silent lines.
  if (missing->empty()) return true;
  Explain(DiagnoseScan(operations.ReplySeen(), {}, request.network));
  return false;
}

// Every camera answering a search within the time, or those answering from
// the addresses asked for, in the order of their addresses; each MAC address once.
bool ChooseAnswering(CameraOperations& operations, Request& request) {
  const CameraTable& table = operations.Table();
  auto chosen = [&](const CameraRow& camera) {
    return camera.answered && (!request.at || request.at->Contains(CurrentOrigin(camera).source));
  };
  const std::string what = "Searching for the cameras that answer" +
                           (request.at ? " from " + ForStderr(request.atText) : std::string()) + ", for " +
                           SecondsText(request.timeout);
  const WaitingLine waiting(what + "...");
  // On a terminal, the count found so far. Counted anew when rows were added,
  // at most every 100 ms: a range is counted row by row, and a flood adds many.
  int countedRows = 0, shown = 0;
  auto countedAt = std::chrono::steady_clock::time_point{};
  auto tell = [&] {
    const auto now = std::chrono::steady_clock::now();
    if (table.RowCount() == countedRows || now - countedAt < std::chrono::milliseconds(100)) return false;
    countedRows = table.RowCount();
    countedAt = now;
    int found = 0;
    for (int row = 0; row < table.RowCount(); ++row) found += chosen(table.Row(row)) ? 1 : 0;
    if (found != shown) {
      shown = found;
      waiting.Update(what + ": " + std::to_string(found) + " camera(s) found so far");
    }
    return false;
  };
  if (const Status searched = operations.Search(request.timeout, tell); !searched) {
    Explain(DiagnoseScan(false, searched, request.network));
    return false;
  }
  std::vector<std::pair<Ipv4Octets, MacBytes>> answering;
  for (int row = 0; row < table.RowCount(); ++row) {
    const CameraRow& camera = table.Row(row);
    if (chosen(camera)) answering.emplace_back(CurrentOrigin(camera).source, camera.packet.Get(fields::macAddr));
  }
  std::sort(answering.begin(), answering.end());
  request.cameras.clear();
  for (const auto& [source, mac] : answering) {
    if (std::find(request.cameras.begin(), request.cameras.end(), mac) == request.cameras.end()) {
      request.cameras.push_back(mac);
    }
  }
  if (!request.cameras.empty()) return true;
  std::cerr << "norvane-cli: no camera answered" << (request.at ? " from " + ForStderr(request.atText) : "") << "\n";
  Explain(DiagnoseScan(operations.ReplySeen(), {}, request.network));
  return false;
}

// Either way request.cameras holds the cameras to command when this returns true. On false the
// reason has already been printed, and the caller need only exit. A given range also narrows a
// request for all cameras.
bool ChooseCameras(CameraOperations& operations, Request& request) {
  return request.all || request.at ? ChooseAnswering(operations, request) : FindCameras(operations, request);
}

namespace {

// Padded by the width a terminal shows, not by bytes.
std::string Padded(const std::string& text, std::size_t width) {
  const std::size_t shown = DisplayWidth(text);
  // A text wider than the column is left whole. The comparison must come before the subtraction,
  // as an unsigned difference below zero would wrap to a huge count.
  return text + std::string(width > shown ? width - shown : 0, ' ');
}

// A dry run as JSON: the lines of one camera follow each other.
void WritePlanJson(const std::string& command, const std::vector<PlannedLine>& lines) {
  // The ordered form keeps the keys as they are added here; the plain one would sort them by name.
  nlohmann::ordered_json document;
  document[kJsonSchemaKey] = kJsonSchemaVersion;
  document["command"] = command;
  document["dry_run"] = true;
  nlohmann::ordered_json cameras = nlohmann::ordered_json::array();
  for (const PlannedLine& line : lines) {
    // A change of MAC address opens a new camera entry, so lines for A, A and B give two entries,
    // the first with two changes. The test for an empty list must come first, since there is no
    // last entry to compare with before that.
    if (cameras.empty() || cameras.back()["mac"] != line.mac) {
      cameras.push_back({{"mac", line.mac}, {"address", line.address}, {"changes", nlohmann::ordered_json::array()}});
    }
    cameras.back()["changes"].push_back({{"setting", line.setting}, {"now", line.now}, {"new", line.next}});
  }
  document["cameras"] = std::move(cameras);
  std::cout << DumpJson(document, 2) << "\n";
}

}  // namespace

// The lines as an aligned table; a camera's MAC address and address only on
// its first line. Every text is ours or escaped already.
void PrintPlan(const Request& request, const std::vector<PlannedLine>& lines, std::size_t cameras) {
  // The JSON form returns before the closing sentence, which would spoil the document on standard
  // output.
  if (request.format == ListingFormat::Json) {
    WritePlanJson(request.command, lines);
    return;
  }
  const std::vector<std::string> titles = {"MAC Address", "Answers from", "Setting", "Now", "New"};
  std::vector<std::size_t> widths(titles.size());
  // The titles set the least width of each column, and the lines can only widen it.
  std::transform(titles.begin(), titles.end(), widths.begin(), [](const std::string& title) { return title.size(); });
  for (const PlannedLine& line : lines) {
    const std::string* cells[] = {&line.mac, &line.address, &line.setting, &line.now, &line.next};
    for (std::size_t i = 0; i < widths.size(); ++i) widths[i] = std::max(widths[i], DisplayWidth(*cells[i]));
  }
  auto print = [&](const std::vector<std::string>& cells) {
    std::string text;
    for (std::size_t i = 0; i < cells.size(); ++i) text += (i ? "  " : "") + Padded(cells[i], widths[i]);
    // Cuts the padding after the last text. For a row of blanks find_last_not_of gives npos, and
    // adding 1 wraps it to 0, which leaves an empty line.
    std::cout << text.substr(0, text.find_last_not_of(' ') + 1) << "\n";
  };
  print(titles);
  std::string lastMac;
  for (const PlannedLine& line : lines) {
    // Compared with the line just before, so the lines of one camera must follow each other here
    // as well.
    const bool first = line.mac != lastMac;
    lastMac = line.mac;
    print({first ? line.mac : "", first ? line.address : "", line.setting, line.now, line.next});
  }
  std::cout << "Dry run: nothing was sent to the " << cameras << (cameras == 1 ? " camera" : " cameras") << " above\n";
}

// The MAC address and the address a listed camera answers from.
PlannedLine CameraLine(const CameraOperations& operations, const MacBytes& mac) {
  PlannedLine line;
  line.mac = FormatMacUpper(mac);
  // A camera without a row keeps an empty address, which AddressesOf passes on and TellResult
  // takes as unknown.
  if (const CameraRow* row = operations.Row(mac)) line.address = FormatIpAddr(CurrentOrigin(*row).source);
  return line;
}

void AddSetting(std::vector<PlannedLine>& lines, const PlannedLine& camera, std::string setting, std::string now,
                std::string next) {
  // Starts from a copy of the camera's line, so that each setting carries the MAC address and
  // address by which PrintPlan groups them. The reference holds only until the list next grows.
  PlannedLine& line = lines.emplace_back(camera);
  line.setting = std::move(setting);
  line.now = std::move(now);
  line.next = std::move(next);
}

// A refused command: its reason on standard error.
int Refused(const Error& error) {
  // Always gives the failure status, so that a command can print the reason and leave in one
  // return.
  std::cerr << "norvane-cli: " << ForStderr(error.Message()) << "\n";
  return kExitFailed;
}

// A settings command refused by the checks before sending: every finding on a
// line of its own, and how to send it all the same.
int RefusedFindings(const Error& error) {
  // The error's text holds one finding per line. It is split before ForStderr sees it, so that
  // each finding gets the program's name in front.
  std::istringstream findings(error.text);
  for (std::string line; std::getline(findings, line);) std::cerr << "norvane-cli: " << ForStderr(line) << "\n";
  std::cerr << "norvane-cli: nothing was sent; add --force to send it anyway\n";
  return kExitFailed;
}

// Every camera answering with a named MAC address takes a command sent to it:
// refused unless the operator asked for that.
bool ClonesAllowed(const CameraOperations& operations, const Request& request) {
  if (request.allClones) return true;
  // Asked only when the operator has not already allowed clones. Success here means no named MAC
  // address was refused.
  const Status alone = operations.RefuseClones(request.cameras);
  if (alone) return true;
  // The status is dropped on purpose, since this function answers yes or no and the caller chooses
  // how to leave.
  Refused(alone.GetError());
  std::cerr << "norvane-cli: nothing was sent; add --all-clones to send it to all of them. A new MAC address "
               "(set-mac) is sent by MAC address too: disconnect the others first.\n";
  return false;
}

// To be called before a command is sent, as the rows may show new addresses afterwards. Each MAC
// address gets an entry, an empty one if the camera is not listed.
std::map<MacBytes, std::string> AddressesOf(const CameraOperations& operations, const std::vector<MacBytes>& macs) {
  std::map<MacBytes, std::string> addresses;
  for (const MacBytes& mac : macs) addresses[mac] = CameraLine(operations, mac).address;
  return addresses;
}

std::vector<CameraOutcome> AwaitOutcomes(CameraOperations& operations, const Request& request,
                                         const SentCommand& command, const std::string& what) {
  const WaitingLine waiting("Waiting for " + std::to_string(command.cameras.size()) + " camera(s) " + what +
                            ", up to " + SecondsText(request.verifyTime) + "...");
  // The commands are waited for first, within a limit of their own. The time shown to the operator
  // is the one handed to Verify.
  operations.WaitForCommands(kCommandGuard);
  return operations.Verify(command, request.verifyTime);
}

// Fills in what the outcome tells and leaves the plan's fields, such as the line number, unset.
// RunApply adds those afterwards, and TellResult and WriteResultsJson leave them out where there
// is no line.
CameraResult ResultOf(const CameraOutcome& outcome, const std::string& address, const Request& request) {
  CameraResult result;
  result.mac = outcome.mac;
  result.address = address;
  // This text is what RunApply and TellResult compare with "verified", so the wording of the
  // verdicts matters to the exit status.
  result.outcome = std::string(ToString(outcome.verdict));
  result.answeredFrom = outcome.answeredFrom;
  // Only these two verdicts are given a reason; for any other it stays empty and becomes null in
  // the JSON.
  if (outcome.verdict == Verdict::kNotVerified) {
    result.reason = "no answer showed the result within " + SecondsText(request.verifyTime);
  } else if (outcome.verdict == Verdict::kDisputed) {
    result.reason = "answered from " + AddressList(outcome.answeredFrom) +
                    ": another host speaks for it, so nothing it showed is believed";
  }
  result.clones = outcome.clones;
  return result;
}

// Returns whether the camera was verified, from which VerifyAndReport makes its status. Failures
// go to standard error in either format, while successes are printed only when standard output is
// not kept for JSON.
bool TellResult(const CameraResult& result, bool textOnStdout) {
  std::string name = FormatMacUpper(result.mac);
  if (result.clones > 1) name += " (all " + std::to_string(result.clones) + " cameras with this MAC address)";
  if (result.line) {
    name = "line " + std::to_string(*result.line) + "  " + name;
    // The arrow needs a known old address and a real move. A line that changes only other settings
    // shows just its number and MAC address.
    if (!result.address.empty() && result.newAddress != result.address) {
      name += "  " + result.address + " -> " + result.newAddress;
    }
  }
  if (result.outcome == "verified") {
    if (textOnStdout) std::cout << Green(name + "  verified", ColourOnStdout()) << "\n";
    return true;
  }
  std::cerr << "norvane-cli: " << Red(name + " " + result.outcome, ColourOnStderr())
            << (result.reason.empty() ? "" : ": " + ForStderr(result.reason)) << "\n";
  return false;
}

void WriteResultsJson(std::ostream& out, const std::string& command, const std::vector<CameraResult>& results,
                      const std::string& planFile) {
  nlohmann::ordered_json document;
  document[kJsonSchemaKey] = kJsonSchemaVersion;
  document["command"] = command;
  if (!planFile.empty()) document["plan"] = planFile;
  nlohmann::ordered_json cameras = nlohmann::ordered_json::array();
  for (const CameraResult& result : results) {
    nlohmann::ordered_json camera;
    if (result.line) camera["line"] = *result.line;
    camera["mac"] = FormatMacUpper(result.mac);
    camera["address"] = result.address;
    if (result.line) camera["new_address"] = result.newAddress;
    camera["outcome"] = result.outcome;
    // The reason key is written even when there is none, as null, so a script finds it for each
    // camera. The optional keys around it are left out instead.
    camera["reason"] = result.reason.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(result.reason);
    // Tests whether the value was set, not whether it is true: a plan line that changed nothing is
    // written as false, and a result outside a plan has no such key.
    if (result.changed) camera["changed"] = *result.changed;
    if (result.clones > 1) camera["clones"] = result.clones;
    if (!result.answeredFrom.empty()) {
      nlohmann::ordered_json addresses = nlohmann::ordered_json::array();
      for (const Ipv4Octets& address : result.answeredFrom) addresses.push_back(FormatIpAddr(address));
      camera["answered_from"] = std::move(addresses);
    }
    cameras.push_back(std::move(camera));
  }
  document["cameras"] = std::move(cameras);
  out << DumpJson(document, 2) << "\n";
}

std::size_t ExpectedResultsJsonSize(const std::string& command, std::size_t results, const std::string& planFile) {
  CameraResult sample;
  sample.line = 999999;
  sample.mac = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  sample.address = sample.newAddress = "255.255.255.255";
  sample.outcome = "not verified";
  sample.reason = std::string(256, 'x');
  sample.changed = true;
  sample.clones = 99;
  sample.answeredFrom.assign(2, Ipv4Octets{255, 255, 255, 255});
  std::ostringstream json;
  WriteResultsJson(json, command, std::vector<CameraResult>(results, sample), planFile);
  return json.str().size();
}

bool ReserveReport(ReservedFile& report, const std::string& path, std::size_t room) {
  if (const Status reserved = report.Reserve(path, room); !reserved) {
    std::cerr << "norvane-cli: --report: " << ForStderr(reserved.GetError().Message()) << "; nothing was sent\n";
    return false;
  }
  return true;
}

bool WriteReport(ReservedFile& report, std::string_view contents) {
  if (const Status written = report.Commit(contents); !written) {
    std::cerr << "norvane-cli: " << ForStderr(written.GetError().Message()) << "\n";
    return false;
  }
  return true;
}

// The common end of a command that has just been sent: waits, tells each camera's result, then
// writes the JSON and the inventory record. The addresses must have been gathered before sending,
// with AddressesOf.
int VerifyAndReport(CameraOperations& operations, const Request& request, const SentCommand& command,
                    const std::string& what, const std::map<MacBytes, std::string>& addressesBefore) {
  const std::vector<CameraOutcome> outcomes = AwaitOutcomes(operations, request, command, what);
  const bool json = request.format == ListingFormat::Json;
  std::vector<CameraResult> results;
  int status = kExitDone;
  for (const CameraOutcome& outcome : outcomes) {
    // Looked up with find because the map is const. A camera missing from it is reported with an
    // empty address.
    const auto before = addressesBefore.find(outcome.mac);
    results.push_back(ResultOf(outcome, before == addressesBefore.end() ? "" : before->second, request));
    // One camera that is not verified fails the command, but the loop goes on so that the others
    // are told and recorded too.
    if (!TellResult(results.back(), !json)) status = kExitFailed;
  }
  // Written once after the loop, so that standard output holds a single document.
  if (json) WriteResultsJson(std::cout, request.command, results);
  if (request.inventory != nullptr) RecordResults(*request.inventory, request.command, request.detail, results);
  return status;
}

}  // namespace norvane::cli

// The steps the commands share: finding their cameras, showing a dry run,
// refusing, and verifying and telling what became of each camera.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "Commands.h"
#include "discovery/ScanDiagnosis.h"
#include "net/AtomicFile.h"

namespace norvane::cli {

// Every command's settings bursts and batches end within their own time-outs;
// this is only a guard.
inline constexpr std::chrono::hours kCommandGuard{24};

// "10 s", "2.5 s".
std::string SecondsText(std::chrono::milliseconds time);

// Why a search found nobody, or could not start, on standard error; nothing
// when a reply arrived.
void Explain(const ScanDiagnosis& diagnosis);

// Searches until every named camera has answered. Names the ones that did not.
bool FindCameras(CameraOperations& operations, const Request& request);
// Every camera answering a search within the time, or those answering from
// the addresses asked for, in the order of their addresses; each MAC address once.
bool ChooseAnswering(CameraOperations& operations, Request& request);
// One of the two above, as the request chose its cameras.
bool ChooseCameras(CameraOperations& operations, Request& request);

// --- Dry runs: what would be sent, on standard output ---

// One line of a dry run's table: a camera, and a setting's current and new
// value (or what would be done to it).
struct PlannedLine {
  std::string mac, address, setting, now, next;
};
// The lines as an aligned table (by the width a terminal shows); a camera's
// MAC address and address only on its first line. Every text is ours or
// escaped already. With --format json, one document instead: each camera with
// its settings' current and new values.
void PrintPlan(const Request& request, const std::vector<PlannedLine>& lines, std::size_t cameras);
// The MAC address and the address a listed camera answers from.
PlannedLine CameraLine(const CameraOperations& operations, const MacBytes& mac);
void AddSetting(std::vector<PlannedLine>& lines, const PlannedLine& camera, std::string setting, std::string now,
                std::string next);

// A refused command: its reason on standard error.
int Refused(const Error& error);
// A settings command refused by the checks before sending: every finding on a
// line of its own, and how to send it all the same.
int RefusedFindings(const Error& error);
// Every camera answering with a named MAC address takes a command sent to it:
// refused unless the operator asked for that.
bool ClonesAllowed(const CameraOperations& operations, const Request& request);

// --- What became of each camera ---

// One camera's result, as text or as JSON (the fields of an update's report:
// mac, address, outcome, reason).
struct CameraResult {
  std::optional<int> line;  // an addressing plan's line
  MacBytes mac{};
  std::string address;          // where it answered from before the command
  std::string newAddress;       // an addressing plan's address for it
  std::string outcome;          // "verified", "not verified", "disputed", "not sent"
  std::string reason;           // why it is not verified; empty when it is
  std::optional<bool> changed;  // an addressing plan: whether anything was sent to it
  int clones = 1;               // cameras answering with its MAC address, which all took the command
  std::vector<Ipv4Octets> answeredFrom;
};

// The address each listed camera answers from now.
std::map<MacBytes, std::string> AddressesOf(const CameraOperations& operations, const std::vector<MacBytes>& macs);
// Lets the command end and checks each camera by new searches, saying on a
// terminal what it waits for (`what`: "to restart and answer again").
std::vector<CameraOutcome> AwaitOutcomes(CameraOperations& operations, const Request& request,
                                         const SentCommand& command, const std::string& what);
CameraResult ResultOf(const CameraOutcome& outcome, const std::string& address, const Request& request);
// A verified camera on standard output (`textOnStdout`), any other on standard
// error; whether it was verified.
bool TellResult(const CameraResult& result, bool textOnStdout);
// {"command": ..., "plan": ..., "cameras": [{"mac", "address", "outcome", "reason", ...}]}
void WriteResultsJson(std::ostream& out, const std::string& command, const std::vector<CameraResult>& results,
                      const std::string& planFile = {});
// The room a WriteResultsJson document of `results` cameras takes at most, as
// a rule: each with a reason of some length and every field filled.
std::size_t ExpectedResultsJsonSize(const std::string& command, std::size_t results, const std::string& planFile);

// --report: the file's room, `room` bytes, is taken before anything is sent,
// so that a disk too full for the report refuses the command at once rather
// than after every camera took it. False (told on standard error) when it
// cannot be.
bool ReserveReport(ReservedFile& report, const std::string& path, std::size_t room);
// The report written into the room taken for it; false (told) when it fails.
bool WriteReport(ReservedFile& report, std::string_view contents);
// AwaitOutcomes, then each camera told (with --format json, the whole result
// as JSON on standard output); kExitDone only when every camera was verified.
int VerifyAndReport(CameraOperations& operations, const Request& request, const SentCommand& command,
                    const std::string& what, const std::map<MacBytes, std::string>& addressesBefore);

}  // namespace norvane::cli

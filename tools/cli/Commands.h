// The command-line tool's operations, each run through the camera operations.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "CameraChoice.h"
#include "commands/AddressingPlan.h"
#include "discovery/CameraListing.h"
#include "discovery/NetworkSettings.h"
#include "net/PollEventLoop.h"
#include "session/CameraSession.h"

namespace norvane::cli {

// Exit statuses.
inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitInterrupted = 130;  // Ctrl+C, as a shell reports a program it ended

class InventoryUse;

struct Request {
  std::string command;                           // as typed: "set-ip", "apply", ...
  std::string detail;                            // the command's words after its name, for the cameras' history
  InventoryUse* inventory = nullptr;             // where scans and outcomes are remembered; nothing: nowhere
  std::chrono::milliseconds timeout{10'000};     // for the named cameras to answer
  std::chrono::milliseconds verifyTime{10'000};  // for the cameras to show a command's result
  std::vector<MacBytes> cameras;                 // in the order named
  // Chosen by the network instead: every camera answering a search within
  // `timeout` (all), or those answering from the addresses `at`.
  bool all = false;
  std::optional<AddressRange> at;
  std::string atText;  // `at` as typed, for messages
  // Show what would be sent to which camera, and send nothing.
  bool dryRun = false;
  NetworkSettings network;  // to explain a search that nobody answered
  // scan
  std::size_t tableWidth = 0;  // the table's columns fit this width; 0: all of them
  std::chrono::milliseconds scanTime{15'000};
  ListingFormat format = ListingFormat::Table;
  int expect = 0;  // fewer cameras than this fail the scan
  // commands addressed by MAC: send even when several cameras answer with one MAC address
  bool allClones = false;
  // set-ip, set-mac: send although the checks before sending found something
  bool force = false;
  // set-ip
  std::optional<Ipv4Octets> ip, mask, gateway, dns1, dns2;
  // dhcp, auto-ip
  bool on = false;
  // set-mac
  MacBytes newMac{};
  // update
  std::string imagePath;
  RolloutPlan plan;
  int retries = 0;            // further batches of the cameras that failed or were skipped
  std::string expectVersion;  // empty: any firmware other than before
  bool reinstall = false;     // send the image also to cameras already on expectVersion
  std::string reportPath;     // empty: no report file
  std::chrono::milliseconds returnTime = kDefaultReturnTime;
  // request.force also sends an image that looks like text
  // apply: the plan's lines, read and checked for form already; its file's
  // name; `plan.parallel` cameras a wave (0: all), `reportPath` for what
  // became of each line; request.force sends despite the plan's findings
  std::vector<PlanLine> planLines;
  std::string planPath;
  std::string planSha256;  // of the plan's text, for the audit trail
};

// The commands other than scan first find their cameras: those named (each
// until it has answered) or, for `all` and `at`, every camera answering
// within the time, in the order of their addresses; `request.cameras` then
// holds them.
int RunScan(CameraSession& session, const Request& request);
int RunSetIp(CameraSession& session, Request& request);
int RunMode(CameraSession& session, Request& request, SelectMode mode);
int RunRestart(CameraSession& session, Request& request, ListOp op);  // reboot, factory
int RunSetMac(CameraSession& session, const Request& request);
int RunUpdate(CameraSession& session, PollEventLoop& loop, Request& request);
// Gives each camera of the plan its planned settings, wave by wave, and
// verifies each by an answer from its planned address.
int RunApply(CameraSession& session, const Request& request);

}  // namespace norvane::cli

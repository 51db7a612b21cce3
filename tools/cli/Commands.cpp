#include "Commands.h"

#include <unistd.h>

#include <iostream>
#include <sstream>

#include "UpdateDisplay.h"
#include "discovery/CameraText.h"
#include "discovery/ScanDiagnosis.h"

namespace norvane::cli {

namespace {

// Every command's settings bursts and batches end within their own time-outs;
// this is only a guard.
constexpr std::chrono::hours kCommandGuard{24};

// Why a search found nobody, or could not start, on standard error; nothing
// when a reply arrived.
void Explain(const ScanDiagnosis& diagnosis) {
  if (diagnosis.Empty()) return;
  std::cerr << "norvane-cli: " << diagnosis.headline << "\n";
  for (const std::string& reason : diagnosis.reasons) std::cerr << "  - " << reason << "\n";
}

// Searches until every named camera has answered. Names the ones that did not.
bool FindCameras(CameraOperations& operations, const Request& request) {
  const Result<std::vector<MacBytes>> missing = operations.Find(request.cameras, request.timeout);
  if (!missing) {
    Explain(DiagnoseScan(false, missing.GetError(), request.network));
    return false;
  }
  for (const MacBytes& mac : *missing) std::cerr << "norvane-cli: no answer from " << FormatMacUpper(mac) << "\n";
  if (missing->empty()) return true;
  Explain(DiagnoseScan(operations.ReplySeen(), {}, request.network));
  return false;
}

// A refused command: its reason on standard error.
int Refused(const Error& error) {
  std::cerr << "norvane-cli: " << error.Message() << "\n";
  return kExitFailed;
}

// Every camera answering with a named MAC address takes a command sent to it:
// refused unless the operator asked for that.
bool ClonesAllowed(const CameraOperations& operations, const Request& request) {
  if (request.allClones) return true;
  const Status alone = operations.RefuseClones(request.cameras);
  if (alone) return true;
  Refused(alone.GetError());
  std::cerr << "norvane-cli: nothing was sent; add --all-clones to send it to all of them. A new MAC address "
               "(set-mac) is sent by MAC address too: disconnect the others first.\n";
  return false;
}

// Lets the command end, then checks each camera by new searches and reports it.
int VerifyAndReport(CameraOperations& operations, const Request& request, const SentCommand& command) {
  operations.WaitForCommands(kCommandGuard);
  int status = kExitDone;
  for (const CameraOutcome& outcome : operations.Verify(command, request.verifyTime)) {
    std::string name = FormatMacUpper(outcome.mac);
    if (outcome.clones > 1) name += " (all " + std::to_string(outcome.clones) + " cameras with this MAC address)";
    if (outcome.verdict == Verdict::kVerified) {
      std::cout << name << "  verified\n";
    } else {
      std::cerr << "norvane-cli: " << name << " not verified\n";
      status = kExitFailed;
    }
  }
  return status;
}

}  // namespace

int RunScan(CameraOperations& operations, const Request& request) {
  if (const Status searched = operations.Search(request.scanTime, [] { return false; }); !searched) {
    Explain(DiagnoseScan(false, searched, request.network));
    return kExitFailed;
  }
  WriteCameraList(operations.Table(), request.format, std::cout);
  Explain(DiagnoseScan(operations.ReplySeen(), {}, request.network));
  if (const int found = operations.Table().RowCount(); found < request.expect) {
    std::cerr << "norvane-cli: expected at least " << request.expect << " cameras, found " << found << "\n";
    return kExitFailed;
  }
  return kExitDone;
}

int RunSetIp(CameraOperations& operations, const Request& request) {
  if (!FindCameras(operations, request)) return kExitFailed;
  if (!ClonesAllowed(operations, request)) return kExitFailed;
  IpSettings settings;
  settings.address = *request.ip;
  settings.consecutive = request.cameras.size() > 1;
  settings.gateway = request.gateway;
  settings.mask = request.mask;
  settings.dns1 = request.dns1;
  settings.dns2 = request.dns2;
  const Result<SentCommand> sent = operations.SetIp(request.cameras, settings, request.force);
  if (!sent && sent.GetError().code == ErrorCode::kIpChangeFindings) {
    std::istringstream findings(sent.GetError().text);
    for (std::string line; std::getline(findings, line);) std::cerr << "norvane-cli: " << line << "\n";
    std::cerr << "norvane-cli: nothing was sent; add --force to send it anyway\n";
    return kExitFailed;
  }
  if (!sent) return Refused(sent.GetError());
  return VerifyAndReport(operations, request, *sent);
}

int RunMode(CameraOperations& operations, const Request& request, SelectMode mode) {
  if (!FindCameras(operations, request)) return kExitFailed;
  if (!ClonesAllowed(operations, request)) return kExitFailed;
  const Result<SentCommand> sent = operations.SetMode(request.cameras, mode, request.on);
  if (!sent) return Refused(sent.GetError());
  return VerifyAndReport(operations, request, *sent);
}

int RunRestart(CameraOperations& operations, const Request& request, ListOp op) {
  if (!FindCameras(operations, request)) return kExitFailed;
  if (!ClonesAllowed(operations, request)) return kExitFailed;
  const Result<SentCommand> sent = operations.Restart(request.cameras, op);
  if (!sent) return Refused(sent.GetError());
  return VerifyAndReport(operations, request, *sent);
}

int RunSetMac(CameraOperations& operations, const Request& request) {
  if (!FindCameras(operations, request)) return kExitFailed;
  if (!ClonesAllowed(operations, request)) return kExitFailed;
  const Result<SentCommand> sent = operations.SetMac(request.cameras[0], request.newMac);
  if (!sent) return Refused(sent.GetError());
  return VerifyAndReport(operations, request, *sent);
}

int RunUpdate(CameraOperations& operations, const Request& request) {
  if (!FindCameras(operations, request)) return kExitFailed;
  UpdateDisplay display(stdout, ::isatty(STDOUT_FILENO) == 1);
  for (const MacBytes& mac : request.cameras) {
    display.AddCamera(mac, FormatIpAddr(operations.Row(mac)->packet.Get(fields::ipAddr)));
  }
  operations.updateProgress = [&](const CameraPacket& camera, const UpdateProgressMsg& msg) {
    display.SetStatus(camera.Get(fields::macAddr), ProgressText(msg));
  };
  const auto started = std::chrono::steady_clock::now();
  const Result<SentCommand> sent = operations.Update(request.cameras, request.imagePath);
  if (!sent) return Refused(sent.GetError());
  operations.WaitForCommands(kCommandGuard);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::size_t finished = 0;
  for (const CameraOutcome& outcome : operations.Verify(*sent, std::chrono::milliseconds(0))) {
    if (outcome.verdict == Verdict::kVerified) {
      ++finished;
    } else {
      std::cerr << "norvane-cli: " << FormatMacUpper(outcome.mac) << " was not updated\n";
    }
  }
  operations.updateProgress = nullptr;
  std::printf("%zu of %zu camera(s) updated in %.2f s\n", finished, request.cameras.size(), seconds);
  return finished == request.cameras.size() ? kExitDone : kExitFailed;
}

}  // namespace norvane::cli

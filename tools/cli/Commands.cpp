#include "Commands.h"

#include <unistd.h>

#include <iostream>

#include "RestartWatch.h"
#include "UpdateDisplay.h"
#include "dialogs/IpChangeDlg.h"
#include "dialogs/SelectDlg.h"
#include "discovery/CameraText.h"

namespace norvane::cli {

namespace {

using Check = std::function<bool(const CameraRow& row)>;
constexpr std::chrono::milliseconds kBurstLength{2000};  // five sends 200 ms apart, and room

// Searches until every named camera has answered. Names the ones that did not.
bool FindCameras(Session& session, const Request& request) {
  auto allFound = [&] {
    for (const MacBytes& mac : request.cameras) {
      if (session.Find(mac) == nullptr) return false;
    }
    return true;
  };
  if (!session.Scan(request.timeout, allFound)) return false;
  bool found = true;
  for (const MacBytes& mac : request.cameras) {
    if (session.Find(mac) == nullptr) {
      std::cerr << "norvane-cli: no answer from " << FormatMacUpper(mac) << "\n";
      found = false;
    }
  }
  return found;
}

// Lets the scan that follows a command run until each camera shows what `check`
// expects of it, then reports each camera.
int Verify(Session& session, const Request& request, const std::vector<Check>& checks,
           const std::vector<MacBytes>& lookFor) {
  auto verified = [&](std::size_t i) {
    const CameraRow* row = session.Find(lookFor[i]);
    return row != nullptr && checks[i](*row);
  };
  session.FinishRunningScan(request.timeout, [&] {
    for (std::size_t i = 0; i < checks.size(); ++i) {
      if (!verified(i)) return false;
    }
    return true;
  });
  int status = kExitDone;
  for (std::size_t i = 0; i < checks.size(); ++i) {
    const std::string name = FormatMacUpper(request.cameras[i]);
    if (verified(i)) {
      std::cout << name << "  verified\n";
    } else {
      std::cerr << "norvane-cli: " << name << " not verified\n";
      status = kExitFailed;
    }
  }
  return status;
}

// Presses a command button; false when the command refused (its message was shown).
bool Press(Session& session, int button) {
  const std::size_t before = session.Messages().shown.size();
  session.Dialog().OnCommandButton(button);
  return session.Messages().shown.size() == before;
}

// Runs a settings burst to its end, which starts the scan that verifies it.
void RunBurst(Session& session, int timer) {
  session.RunUntil(kBurstLength, [&] { return !session.Dialog().IsBurstRunning(timer); });
}

}  // namespace

int RunScan(Session& session, const Request& request) {
  if (!session.Scan(request.scanTime, [] { return false; })) return kExitFailed;
  PrintCameras(session.Dialog().Table(), request.format, std::cout);
  return kExitDone;
}

int RunSetIp(Session& session, const Request& request) {
  if (!FindCameras(session, request)) return kExitFailed;
  session.SelectInOrder(request.cameras);
  auto& texts = session.Dialogs().ipTexts;
  texts[CIpChangeDlg::IDC_IP_ADDR] = FormatIpAddr(*request.ip);
  if (request.gateway) texts[CIpChangeDlg::IDC_GATEWAY] = FormatIpAddr(*request.gateway);
  if (request.mask) texts[CIpChangeDlg::IDC_NET_MASK] = FormatIpAddr(*request.mask);
  if (request.dns1) texts[CIpChangeDlg::IDC_DNS1] = FormatIpAddr(*request.dns1);
  if (request.dns2) texts[CIpChangeDlg::IDC_DNS2] = FormatIpAddr(*request.dns2);
  // The dialog shows the first camera's gateway; without --gateway nobody typed
  // one, so each camera keeps its own.
  session.Dialog().m_bKeepOwnGateways = !request.gateway;

  std::vector<Check> checks;
  for (std::size_t k = 0; k < request.cameras.size(); ++k) {
    Ipv4Octets address = *request.ip;
    address[3] = static_cast<std::uint8_t>((address[3] + k) % 256);  // consecutive, no carry
    const Ipv4Octets gateway =
        request.gateway ? *request.gateway : session.Find(request.cameras[k])->packet.Get(fields::gateway);
    checks.push_back([address, gateway](const CameraRow& row) {
      return row.packet.Get(fields::ipAddr) == address && row.packet.Get(fields::gateway) == gateway;
    });
  }
  if (!Press(session, IDC_IP_CHANGE)) return kExitFailed;
  RunBurst(session, TIMER_IP_CHANGE);
  return Verify(session, request, checks, request.cameras);
}

int RunMode(Session& session, const Request& request, int mode) {
  if (!FindCameras(session, request)) return kExitFailed;
  session.SelectInOrder(request.cameras);
  session.Dialogs().modeChoice = request.on ? 1 : 0;
  if (!Press(session, mode == MODE_DHCP ? IDC_DHCP : IDC_AUTO_IP)) return kExitFailed;
  RunBurst(session, mode == MODE_DHCP ? TIMER_DHCP : TIMER_AUTO_IP);
  const std::uint32_t flag = mode == MODE_DHCP ? FLAG_DHCP : FLAG_AUTO_IP;
  const std::vector<Check> checks(request.cameras.size(),
                                  [flag, on = request.on](const CameraRow& row) { return row.packet.HasFlag(flag) == on; });
  return Verify(session, request, checks, request.cameras);
}

int RunConfirmed(Session& session, const Request& request, int button) {
  if (!FindCameras(session, request)) return kExitFailed;
  session.SelectInOrder(request.cameras);
  std::vector<CameraPacket> before;
  for (const MacBytes& mac : request.cameras) before.push_back(session.Find(mac)->packet);
  RestartWatch watch(before, RestartWatch::Clock::now());
  if (!Press(session, button)) return kExitFailed;  // sends, removes the rows, starts a scan
  // The table lists each camera once per scan; the watch hears every reply.
  session.Dialog().onReplyReceived = [&](const CameraPacket& reply) {
    watch.OnReply(reply, session.Dialog().ScanProgress(), RestartWatch::Clock::now());
  };
  std::vector<Check> checks;
  for (const MacBytes& mac : request.cameras) {
    checks.push_back([&watch, mac](const CameraRow&) { return watch.Restarted(mac); });
  }
  const int status = Verify(session, request, checks, request.cameras);
  session.Dialog().onReplyReceived = nullptr;
  return status;
}

int RunSetMac(Session& session, const Request& request) {
  if (!FindCameras(session, request)) return kExitFailed;
  session.SelectInOrder(request.cameras);
  session.Dialogs().newMac = FormatMacUpper(request.newMac);
  if (!Press(session, IDC_MAC)) return kExitFailed;
  RunBurst(session, TIMER_MAC_CHANGE);
  // The camera answers under its new address; the old one must be gone.
  const MacBytes oldMac = request.cameras[0];
  const std::vector<Check> checks = {[&session, oldMac](const CameraRow&) { return session.Find(oldMac) == nullptr; }};
  return Verify(session, request, checks, {request.newMac});
}

int RunUpdate(Session& session, const Request& request) {
  if (!FindCameras(session, request)) return kExitFailed;
  session.SelectInOrder(request.cameras);
  UpdateDisplay display(stdout, ::isatty(STDOUT_FILENO) == 1);
  for (const MacBytes& mac : request.cameras) display.AddCamera(mac, FormatIpAddr(session.Find(mac)->packet.Get(fields::ipAddr)));
  session.Dialog().onUpdateProgress = [&](const CameraPacket& camera, const UpdateProgressMsg& msg) {
    const int state = msg.nState;
    std::string text = state == UPDATE_STATE_UPLOAD    ? std::to_string(msg.nPercent) + " %"
                       : state == UPDATE_STATE_WAIT    ? "Wait.."
                       : state == UPDATE_STATE_WRITING ? "Writing.." + std::to_string(msg.nPercent) + " %"
                       : state == UPDATE_STATE_FINISH  ? "Finish"
                                                       : "Fail";
    display.SetStatus(camera.Get(fields::macAddr), text);
  };
  session.View().SetControlText(IDC_UPDATE_PATH, request.imagePath);
  const auto started = std::chrono::steady_clock::now();
  if (!Press(session, IDC_UPDATE)) return kExitFailed;
  // Every camera ends in "Finish" or "Fail" within its time-outs; this is only a guard.
  session.RunUntil(std::chrono::hours(24), [&] { return !session.Dialog().m_bUpdating; });
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  session.FinishRunningScan(std::chrono::milliseconds(0), [] { return true; });
  std::size_t finished = 0;
  for (const MacBytes& mac : request.cameras) {
    if (display.HasStatus(mac, "Finish")) {
      ++finished;
    } else {
      std::cerr << "norvane-cli: " << FormatMacUpper(mac) << " was not updated\n";
    }
  }
  std::printf("%zu of %zu camera(s) updated in %.2f s\n", finished, request.cameras.size(), seconds);
  return finished == request.cameras.size() ? kExitDone : kExitFailed;
}

}  // namespace norvane::cli

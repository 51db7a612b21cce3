// The command-line tool's operations, each run on a Session.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "CameraListing.h"
#include "Session.h"

namespace norvane::cli {

// Exit statuses.
inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

struct Request {
  std::chrono::milliseconds timeout{10'000};
  std::vector<MacBytes> cameras;  // in the order named
  // scan
  std::chrono::milliseconds scanTime{15'000};
  Format format = Format::Table;
  // set-ip
  std::optional<Ipv4Octets> ip, mask, gateway, dns1, dns2;
  // dhcp, auto-ip
  bool on = false;
  // set-mac
  MacBytes newMac{};
  // update
  std::string imagePath;
};

int RunScan(Session& session, const Request& request);
int RunSetIp(Session& session, const Request& request);
int RunMode(Session& session, const Request& request, int mode);
int RunConfirmed(Session& session, const Request& request, int button);  // reboot, factory
int RunSetMac(Session& session, const Request& request);
int RunUpdate(Session& session, const Request& request);

}  // namespace norvane::cli

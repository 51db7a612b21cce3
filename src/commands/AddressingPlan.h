// An addressing plan: the settings each camera is to have, by MAC address, as
// an installer writes them in a spreadsheet. A CSV text with a title line
// naming its columns (mac, ip, mask, gateway, dns1, dns2, dhcp, auto_ip; only
// mac is required), one camera a line; an empty cell keeps the camera's value,
// blank lines and lines starting with '#' are skipped.
//
//   mac,ip,mask,gateway
//   02:4E:56:00:00:01,192.168.1.21,255.255.255.0,192.168.1.1
//   02:4E:56:00:00:02,192.168.1.22,,
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Result.h"
#include "discovery/CameraTable.h"

namespace norvane {

struct PlanLine {
  int line = 0;  // in the file, counted from 1
  MacBytes mac{};
  // Nothing: the camera keeps its own.
  std::optional<Ipv4Octets> ip, mask, gateway, dns1, dns2;
  std::optional<bool> dhcp, autoIp;
};

// The plan's lines in file order. Refused (kMalformedFile, naming the line)
// for a text that is not UTF-8, a title line without "mac" or with a column of
// no known name or one named twice, a line of another width than the title, a
// cell that is not a MAC address, an IPv4 address or on/off (also yes/no,
// true/false, 1/0), and a plan without a camera.
Result<std::vector<PlanLine>> ParseAddressingPlan(std::string_view text);

// What the plan does to one camera, given its record as listed.
struct PlannedChange {
  CameraPacket now;          // as listed
  CameraPacket next;         // the settings it is to have: ipAddr and newIpAddr the planned address, flags as planned
  bool setsAddress = false;  // address, mask, gateway or DNS differ
  bool setsDhcp = false;     // the DHCP flag differs
  bool setsAutoIp = false;   // the Auto-IP flag differs
  bool Changes() const { return setsAddress || setsDhcp || setsAutoIp; }
};
PlannedChange PlanChange(const CameraPacket& now, const PlanLine& line);

// One setting a plan changes, named as the window names it, with its value
// now and as planned ("on"/"off" for DHCP and Auto-IP).
struct SettingChange {
  std::string name, now, next;
};
// The settings that differ, in the order IP Address, Net Mask, Gateway, DNS1,
// DNS2, DHCP, Auto-IP.
std::vector<SettingChange> ChangedSettings(const PlannedChange& change);

// The command datagrams that give a camera its planned settings, in the order
// they go out: the new IP settings, then the DHCP and Auto-IP switches; none
// when the camera has them already.
std::vector<CameraPacket> PlanCommands(const PlannedChange& change);

// Everything the operator should know before the plan is sent, one line per
// finding, each naming the plan's line: a MAC address named twice, two lines
// giving one address, an address already used by a camera the plan does not
// change, a camera that did not answer (`table` lists those that did), a
// fixed address for a camera the plan leaves on DHCP (or turns it on), and
// every check of an IP change for each camera's new settings (an address of
// this computer, the network or broadcast address, a mask, gateway or DNS
// server no camera can use, a gateway outside the subnet, leaving the subnet
// the camera was seen on). Cameras sharing a MAC address are for the caller
// to tell, which knows which of them answered.
std::vector<std::string> CheckAddressingPlan(const CameraTable& table, const std::vector<PlanLine>& plan,
                                             const std::vector<Ipv4Octets>& ownAddresses);

}  // namespace norvane

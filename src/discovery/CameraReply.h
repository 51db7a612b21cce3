// A camera's reply with where it came from: the address it was sent from and
// the local interface and address it arrived on. A camera is known by its MAC
// address together with the address its reply came from, so that two cameras
// sharing one MAC address (clones) are two rows, not one.
#pragma once

#include <optional>
#include <string>

#include "base/Addresses.h"
#include "discovery/CameraPacket.h"

namespace norvane {

struct ReplyOrigin {
  Ipv4Octets source{};                      // 0.0.0.0 when not known
  std::string interfaceName;                // empty when not known
  Ipv4Octets localAddress{};                // the interface's address the reply reached
  std::optional<Ipv4Octets> interfaceMask;  // the subnet that interface serves

  bool operator==(const ReplyOrigin&) const = default;
};

struct CameraReply {
  CameraPacket record;
  ReplyOrigin origin;
  // Whether it answers a search of this run (the scan judges it on arrival):
  // only such answers count for a lookup, a verification or a proof.
  bool answered = false;
};

// "eth0 192.168.1.10": the interface and local address a reply arrived on;
// empty when not known.
std::string SeenViaText(const ReplyOrigin& origin);

}  // namespace norvane

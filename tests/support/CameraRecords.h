// Camera replies for tests, built field by field.
#pragma once

#include <string>

#include "discovery/CameraPacket.h"

namespace norvane::testing {

// A valid search reply from camera number `n` (its MAC ends in n, its address is 10.0.0.n).
inline CameraPacket MakeReply(std::uint8_t n, const std::string& firmware = "4352") {
  CameraPacket p;
  p.Set(fields::opcode, OPC_SEARCH_REPLY);
  p.Set(fields::magic, CAMERA_MAGIC);
  p.Set(fields::ipAddr, {10, 0, 0, n});
  p.Set(fields::macAddr, {0x00, 0x1A, 0x2B, 0x00, 0x00, n});
  p.Set(fields::netMask, {255, 255, 255, 0});
  p.Set(fields::gateway, {10, 0, 0, 254});
  p.Set(fields::dns1, {10, 0, 0, 53});
  p.Set(fields::dns2, {0, 0, 0, 0});
  p.Set(fields::httpPort, 80);
  p.Set(fields::rtspPort, 554);
  p.Set(fields::userId, "admin");
  p.Set(fields::fwVersion, firmware);
  p.Set(fields::runTime, 90061);
  return p;
}

// The MAC address of camera number `n`, as MakeReply gives it.
inline MacBytes ReplyMac(int n) { return MakeReply(static_cast<std::uint8_t>(n)).Get(fields::macAddr); }

// The mask of a /24 network.
inline constexpr Ipv4Octets k24{255, 255, 255, 0};

}  // namespace norvane::testing

// Where camera datagrams go and come from. The desktop program always uses the
// defaults; tests and the simulator move the ports so that several can run side by side.
#pragma once

#include <cstdint>
#include <optional>

#include "discovery/CameraPacket.h"

namespace norvane {

struct NetworkSettings {
  Ipv4Octets multicastGroup{239, 255, 255, 250};
  std::uint16_t searchPort = 59163;    // cameras listen here (the group's port)
  std::uint16_t replyPort = 59164;     // cameras answer searches here
  std::uint16_t progressPort = 59165;  // cameras report firmware write progress here
  int multicastTtl = 63;
  // When set, datagrams leave through this local address only.
  std::optional<Ipv4Octets> onlyInterface;
};

}  // namespace norvane

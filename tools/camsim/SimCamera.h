// One simulated camera: what it reports in answer to a search, and what each
// command addressed to it does.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "discovery/CameraPacket.h"

namespace norvane::camsim {

using SimClock = std::chrono::steady_clock;

struct CameraSettings {
  MacBytes mac{};
  Ipv4Octets ip{};
  Ipv4Octets netMask{};
  Ipv4Octets gateway{};
  Ipv4Octets dns1{};
  Ipv4Octets dns2{};
  std::uint32_t httpPort = 80;
  std::uint32_t rtspPort = 554;
  std::uint32_t flags = 0;
  std::string firmware;
  std::string userId;
  bool operator==(const CameraSettings&) const = default;
};

// How a camera behaves, beyond its settings.
struct CameraBehaviour {
  bool shortReplies = false;  // answers with 231 bytes, without the run time
  // How long a restart takes: the camera answers no search meanwhile.
  std::chrono::milliseconds restartTime{0};
  // Takes no reboot or factory reset command, as a camera that lost it.
  bool ignoresRestartCommands = false;
};

class SimCamera {
 public:
  // `initialRunTime` is how long the camera has been up when the fleet starts.
  SimCamera(const CameraSettings& factory, std::uint32_t initialRunTime, SimClock::time_point now,
            const CameraBehaviour& behaviour);

  // False while the camera restarts.
  bool AnswersSearches(SimClock::time_point now) const { return now >= m_upAgainAt; }
  // The camera's answer to a search request: 235 bytes, or 231 without the run time.
  std::vector<std::uint8_t> BuildReply(SimClock::time_point now) const;

  // Carries out a command datagram that is addressed to this camera. Returns
  // what it did ("set-ip", "reboot", ...) for the log.
  std::string Apply(const CameraPacket& command, SimClock::time_point now);

  const CameraSettings& Current() const { return m_current; }
  const MacBytes& Mac() const { return m_current.mac; }
  // The address its datagrams leave from: its current address while that is a
  // loopback address the simulator can own, else the address it started with.
  Ipv4Octets SourceAddress() const { return m_current.ip[0] == 127 ? m_current.ip : m_factory.ip; }
  std::uint32_t RunTime(SimClock::time_point now) const;

  // Restarts the camera, as it does after writing a new image: the run time
  // starts again, the settings stay, and it answers no search for the restart time.
  void Reboot(SimClock::time_point now);

 private:
  CameraSettings m_factory;
  CameraSettings m_current;
  SimClock::time_point m_bootedAt;
  SimClock::time_point m_upAgainAt;
  CameraBehaviour m_behaviour;
};

}  // namespace norvane::camsim

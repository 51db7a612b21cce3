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
  // Takes no IP, DHCP, Auto-IP or MAC settings command, as a camera that
  // lost them; it goes on answering searches unchanged.
  bool ignoresSettingsCommands = false;
  // Carries the search's tick back in its answer; otherwise the field reads 0.
  bool echoesTick = true;
};

class SimCamera {
 public:
  // `ownAddress` is the address the simulator gives the camera alone, which its
  // datagrams leave from while its record shows another (see SourceAddress).
  // `initialRunTime` is how long the camera has been up when the fleet starts.
  SimCamera(const CameraSettings& factory, const Ipv4Octets& ownAddress, std::uint32_t initialRunTime,
            SimClock::time_point now, const CameraBehaviour& behaviour);

  // False while the camera restarts, and for good once it is gone.
  bool AnswersSearches(SimClock::time_point now) const { return !m_gone && now >= m_upAgainAt; }
  // The camera's answer to a search request carrying `searchTick`: 235 bytes,
  // or 231 without the run time.
  std::vector<std::uint8_t> BuildReply(SimClock::time_point now, std::uint32_t searchTick = 0) const;

  // Carries out a command datagram that is addressed to this camera. Returns
  // what it did ("set-ip", "reboot", ...) for the log.
  std::string Apply(const CameraPacket& command, SimClock::time_point now);

  const CameraSettings& Current() const { return m_current; }
  const CameraSettings& Factory() const { return m_factory; }
  const MacBytes& Mac() const { return m_current.mac; }
  // The address its datagrams leave from, never another camera's: its own
  // address while its record shows the address it started with (which may be a
  // copy of another camera's, or one in another subnet); after a command gave it
  // a new one, that one while both are loopback addresses the simulator can own.
  Ipv4Octets SourceAddress() const {
    if (m_current.ip == m_factory.ip) return m_ownAddress;
    return m_current.ip[0] == 127 && m_ownAddress[0] == 127 ? m_current.ip : m_ownAddress;
  }
  std::uint32_t RunTime(SimClock::time_point now) const;

  // Restarts the camera, as it does after writing a new image: the run time
  // starts again, the settings stay, and it answers no search for the restart time.
  void Reboot(SimClock::time_point now);
  // The firmware text it reports from now on, as after writing an image that
  // names a version. (A factory reset keeps it: it is not a setting.)
  void TakeFirmware(const std::string& firmware) { m_current.firmware = firmware; }
  // The camera is gone until the simulator ends, as one whose new image never
  // starts: it answers no search and takes no command.
  void Disappear() { m_gone = true; }
  bool Gone() const { return m_gone; }

 private:
  CameraSettings m_factory;
  CameraSettings m_current;
  Ipv4Octets m_ownAddress;
  SimClock::time_point m_bootedAt;
  SimClock::time_point m_upAgainAt;
  CameraBehaviour m_behaviour;
  bool m_gone = false;
};

}  // namespace norvane::camsim

// Cameras behind the fake transport, for tests of the commands over virtual
// time: each answers every search with its state, takes the commands
// addressed to its MAC, and after a reboot or factory reset stays silent for
// `restartSearches` searches.
#pragma once

#include <map>
#include <optional>
#include <set>

#include "CameraRecords.h"
#include "FakeTransport.h"

namespace norvane::testing {

class FakeFleet {
 public:
  // Cameras 1..n, as MakeReply makes them.
  FakeFleet(FakeTransport& transport, int cameras) : m_transport(transport) {
    for (int n = 1; n <= cameras; ++n) m_cameras[n] = MakeReply(static_cast<std::uint8_t>(n));
    m_transport.onSend = [this](const CameraPacket& p) { OnSend(p); };
  }
  ~FakeFleet() { m_transport.onSend = nullptr; }
  FakeFleet(const FakeFleet&) = delete;
  FakeFleet& operator=(const FakeFleet&) = delete;

  CameraPacket& Camera(int n) { return m_cameras[n]; }
  int restartSearches = 4;
  bool rebootsTaken = true;
  std::set<int> ignoringRestarts;  // cameras that lost their reboot and factory reset commands
  std::set<int> ignoringSettings;  // cameras that lost their IP, mode and MAC commands
  // Each camera's answers come from the address its record names (otherwise
  // from an address not known).
  bool answersFromOwnAddress = false;
  // Another host answering every search with a record of its making, from an address of its own.
  struct Impostor {
    CameraPacket record;
    Ipv4Octets from;
  };
  std::optional<Impostor> impostor;
  // The impostor's answer reaches us before the cameras' own.
  bool impostorAnswersFirst = false;

 private:
  void OnSend(const CameraPacket& p) {
    if (p.opcode() == OPC_SEARCH) {
      if (impostor && impostorAnswersFirst)
        m_transport.Deliver(impostor->record, ReplyOrigin{impostor->from, {}, {}, {}});
      for (auto& [n, camera] : m_cameras) {
        if (m_silentFor[n] > 0) {
          --m_silentFor[n];
          continue;
        }
        const Ipv4Octets from = answersFromOwnAddress ? camera.Get(fields::ipAddr) : Ipv4Octets{};
        m_transport.Deliver(camera, ReplyOrigin{from, {}, {}, {}});
      }
      if (impostor && !impostorAnswersFirst)
        m_transport.Deliver(impostor->record, ReplyOrigin{impostor->from, {}, {}, {}});
      return;
    }
    for (auto& [n, camera] : m_cameras) {
      if (camera.Get(fields::macAddr) != p.Get(fields::macAddr)) continue;
      if (IsSettingsCommand(p.opcode()) && ignoringSettings.count(n) != 0) continue;
      switch (p.opcode()) {
        case OPC_SET_IP:
          camera.Set(fields::ipAddr, p.Get(fields::newIpAddr));
          camera.Set(fields::gateway, p.Get(fields::gateway));
          break;
        case OPC_SET_DHCP: camera.SetFlag(FLAG_DHCP, p.HasFlag(FLAG_DHCP)); break;
        case OPC_SET_AUTO_IP: camera.SetFlag(FLAG_AUTO_IP, p.HasFlag(FLAG_AUTO_IP)); break;
        case OPC_SET_MAC: camera.Set(fields::macAddr, p.Get(fields::newMacAddr)); break;
        case OPC_REBOOT:
        case OPC_FACTORY:
          if (!rebootsTaken || ignoringRestarts.count(n) != 0) break;
          m_silentFor[n] = restartSearches;
          // Its run time starts again; a camera that reports none goes on reporting none.
          if (camera.Get(fields::runTime) != 0) camera.Set(fields::runTime, 1);
          break;
        default: break;
      }
    }
  }

  FakeTransport& m_transport;
  std::map<int, CameraPacket> m_cameras;
  std::map<int, int> m_silentFor;
};

}  // namespace norvane::testing

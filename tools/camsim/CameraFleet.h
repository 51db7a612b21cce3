// A fleet of simulated cameras sharing one search port, as cameras on one
// network segment do: every datagram reaches all of them, and each takes a
// command only when it carries its own MAC address.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "FaultOptions.h"
#include "IdentityOptions.h"
#include "SimCamera.h"

namespace norvane::camsim {

struct FleetOptions {
  int cameras = 10;
  // Loopback (127.0.0.0/8), or the benchmarking block (198.18.0.0/15) where the
  // addresses are on a virtual link of a private namespace.
  Ipv4Octets firstAddress{127, 10, 0, 1};
  // The first camera's MAC address; the next cameras count up in its last three bytes.
  MacBytes firstMac{0x02, 0x4E, 0x56, 0, 0, 1};
  int shortReplyCameras = 0;  // the first N cameras answer with 231 bytes
  int ticklessCameras = 0;    // the first N cameras answer without the search's tick
  int qorCameras = 0;         // the last N cameras report a firmware text starting "Qor"
  std::uint32_t httpPort = 80;
  std::uint32_t rtspPort = 554;
  // One gateway for the whole fleet (127.a.255.254), or one of each camera's own
  // (127.254.x.y for the camera at 127.a.x.y).
  bool ownGateways = false;
  // How long a restart keeps a camera silent: after a reboot, a factory reset
  // or writing a new image.
  std::chrono::milliseconds restartTime{2000};
  FaultPlan faults;         // the cameras that ignore restart or settings commands
  IdentityPlan identities;  // clones, shared addresses, other subnets
};

// What became of one received datagram.
struct DatagramOutcome {
  std::string action;                // "search", "set-ip", ..., or why it was ignored
  std::vector<std::size_t> cameras;  // the cameras that took it (all of them for a search)
};

class CameraFleet {
 public:
  static constexpr int kMaxCameras = 250 * 256;

  CameraFleet(const FleetOptions& options, SimClock::time_point now);

  DatagramOutcome HandleDatagram(std::span<const std::uint8_t> datagram, SimClock::time_point now);

  std::size_t Size() const { return m_cameras.size(); }
  const SimCamera& At(std::size_t i) const { return m_cameras[i]; }
  // Camera `index` has reported the end of writing an image, which names
  // `firmware` or no version: unless `end` says otherwise, it restarts with
  // that version (keeping its text when the image names none).
  void FinishWrite(std::size_t index, WriteEndFault end, const std::optional<std::string>& firmware,
                   SimClock::time_point now);
  // The cameras that currently report `mac`, in camera order.
  std::vector<std::size_t> FindByMac(const MacBytes& mac) const;

  // The factory settings of camera `index` (0-based) under `options`, as far as
  // they are its own: a camera that copies the MAC or IP address of the camera
  // before it takes that from the fleet (At(index).Factory() has it).
  static CameraSettings FactorySettings(const FleetOptions& options, int index);
  // The address camera `index` alone has, and sends from.
  static Ipv4Octets OwnAddress(const FleetOptions& options, int index);

 private:
  static std::uint64_t Key(const MacBytes& mac);
  void Reindex(std::size_t camera, const MacBytes& oldMac);

  std::vector<SimCamera> m_cameras;
  std::unordered_multimap<std::uint64_t, std::size_t> m_byMac;
};

}  // namespace norvane::camsim

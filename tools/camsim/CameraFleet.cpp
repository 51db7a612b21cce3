#include "CameraFleet.h"

#include <algorithm>
#include <cstdio>

namespace norvane::camsim {

Ipv4Octets CameraFleet::OwnAddress(const FleetOptions& options, int index) {
  // 250 cameras per third octet, so no camera owns a .0 or .255 address.
  const Ipv4Octets& first = options.firstAddress;
  const int slot = (first[3] - 1) + index;
  return {first[0], first[1], static_cast<std::uint8_t>(first[2] + slot / 250),
          static_cast<std::uint8_t>(1 + slot % 250)};
}

CameraSettings CameraFleet::FactorySettings(const FleetOptions& options, int index) {
  CameraSettings s;
  // Locally administered addresses ("NV"), numbered from 1 unless told otherwise.
  const std::uint32_t first = (static_cast<std::uint32_t>(options.firstMac[3]) << 16) |
                              (static_cast<std::uint32_t>(options.firstMac[4]) << 8) | options.firstMac[5];
  const std::uint32_t id = first + static_cast<std::uint32_t>(index);
  s.mac = {options.firstMac[0],
           options.firstMac[1],
           options.firstMac[2],
           static_cast<std::uint8_t>(id >> 16),
           static_cast<std::uint8_t>(id >> 8),
           static_cast<std::uint8_t>(id)};
  const Ipv4Octets& firstAddress = options.firstAddress;
  s.ip = OwnAddress(options, index);
  // A loopback camera is in 127.0.0.0/8, one in the benchmarking block in all of it.
  s.netMask = firstAddress[0] == 127 ? Ipv4Octets{255, 0, 0, 0} : Ipv4Octets{255, 254, 0, 0};
  s.gateway = options.ownGateways ? Ipv4Octets{firstAddress[0], 254, s.ip[2], s.ip[3]}
                                  : Ipv4Octets{firstAddress[0], firstAddress[1], 255, 254};
  if (options.identities.For(static_cast<std::size_t>(index)).otherSubnet) {
    // 198.19.x.y/24, x.y from its own address: a subnet that holds neither
    // loopback nor the test networks' 198.18.x.y hosts.
    s.ip = {198, 19, s.ip[2], s.ip[3]};
    s.netMask = {255, 255, 255, 0};
    s.gateway = {198, 19, s.ip[2], 254};
  }
  s.dns1 = {127, 0, 0, 53};
  s.dns2 = {127, 0, 0, 54};
  s.httpPort = options.httpPort;
  s.rtspPort = options.rtspPort;
  char text[32];
  const bool qor = index >= options.cameras - options.qorCameras;
  std::snprintf(text, sizeof text, "%s4352.%d", qor ? "Qor" : "", index % 5);
  s.firmware = text;
  std::snprintf(text, sizeof text, "camera-%04d", index + 1);
  s.userId = text;
  return s;
}

CameraFleet::CameraFleet(const FleetOptions& options, SimClock::time_point now) {
  m_cameras.reserve(static_cast<std::size_t>(options.cameras));
  for (int i = 0; i < options.cameras; ++i) {
    // Cameras that have been up for different times, from minutes to weeks.
    const auto upFor = static_cast<std::uint32_t>(600 + (i * 7919) % (30 * 86400));
    const CameraFaults faults = options.faults.For(static_cast<std::size_t>(i));
    const CameraBehaviour behaviour{i < options.shortReplyCameras, options.restartTime, faults.ignoresRestartCommands,
                                    faults.ignoresSettingsCommands, i >= options.ticklessCameras};
    CameraSettings factory = FactorySettings(options, i);
    const CameraIdentity identity = options.identities.For(static_cast<std::size_t>(i));
    // A chain of copies ends at the first camera that is not one (the plan refuses camera 1).
    if (identity.copiesMac && i > 0) factory.mac = m_cameras.back().Factory().mac;
    if (identity.copiesIp && i > 0) factory.ip = m_cameras.back().Factory().ip;
    m_cameras.emplace_back(factory, OwnAddress(options, i), upFor, now, behaviour);
    m_byMac.emplace(Key(m_cameras.back().Mac()), m_cameras.size() - 1);
  }
}

void CameraFleet::FinishWrite(std::size_t index, WriteEndFault end, const std::optional<std::string>& firmware,
                              SimClock::time_point now) {
  SimCamera& camera = m_cameras[index];
  switch (end) {
    case WriteEndFault::kNoReturn: camera.Disappear(); return;
    case WriteEndFault::kNoRestart: return;  // neither restarts nor takes the image
    case WriteEndFault::kNoApply: break;
    case WriteEndFault::kNone:
      if (firmware) camera.TakeFirmware(*firmware);
      break;
  }
  camera.Reboot(now);
}

std::uint64_t CameraFleet::Key(const MacBytes& mac) {
  std::uint64_t key = 0;
  for (std::uint8_t b : mac) key = (key << 8) | b;
  return key;
}

std::vector<std::size_t> CameraFleet::FindByMac(const MacBytes& mac) const {
  std::vector<std::size_t> found;
  auto [begin, end] = m_byMac.equal_range(Key(mac));
  for (auto it = begin; it != end; ++it) found.push_back(it->second);
  // In camera order, so that clones take a command, and are logged, in the fleet's order.
  std::sort(found.begin(), found.end());
  return found;
}

void CameraFleet::Reindex(std::size_t camera, const MacBytes& oldMac) {
  auto [begin, end] = m_byMac.equal_range(Key(oldMac));
  for (auto it = begin; it != end; ++it) {
    if (it->second == camera) {
      m_byMac.erase(it);
      break;
    }
  }
  m_byMac.emplace(Key(m_cameras[camera].Mac()), camera);
}

DatagramOutcome CameraFleet::HandleDatagram(std::span<const std::uint8_t> datagram, SimClock::time_point now) {
  // Every datagram the system sends is a whole record.
  if (datagram.size() != CAMERA_PACKET_SIZE) return {"bad-length", {}};
  const CameraPacket record = *AcceptDatagram(datagram);
  if (record.Get(fields::magic) != CAMERA_MAGIC) return {"bad-magic", {}};

  if (record.opcode() == OPC_SEARCH) {
    DatagramOutcome outcome{"search", {}};
    outcome.cameras.reserve(m_cameras.size());
    for (std::size_t i = 0; i < m_cameras.size(); ++i) {
      if (m_cameras[i].AnswersSearches(now)) outcome.cameras.push_back(i);
    }
    return outcome;
  }
  if (record.opcode() == OPC_SEARCH_REPLY) return {"ignored-reply", {}};

  const std::vector<std::size_t> targets = FindByMac(record.Get(fields::macAddr));
  if (targets.empty()) return {"ignored-not-ours", {}};
  DatagramOutcome outcome;
  for (std::size_t camera : targets) {
    const MacBytes oldMac = m_cameras[camera].Mac();
    outcome.action = m_cameras[camera].Apply(record, now);
    if (m_cameras[camera].Mac() != oldMac) Reindex(camera, oldMac);
    outcome.cameras.push_back(camera);
  }
  return outcome;
}

}  // namespace norvane::camsim

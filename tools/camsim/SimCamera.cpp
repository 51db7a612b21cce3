/*
 * Keeps one camera's present settings beside its factory copy and turns them into search replies.
 * Apply changes the settings or restarts the camera, and BuildReply reports whatever they hold at
 * that moment, so a command's effect shows in the next reply. The caller passes the time in; both
 * the run time and the end of a restart follow from the moment Reboot stores. Neither BuildReply
 * nor Apply looks at whether a restart is still under way: AnswersSearches is what tells that.
 */
#include "SimCamera.h"

#include <algorithm>

namespace norvane::camsim {

namespace {
// Bytes a camera reports in the fields the system never interprets; commands
// must carry them back unchanged.
constexpr std::uint8_t kReserved1[2] = {0x5A, 0xA5};
constexpr std::uint8_t kReserved2[10] = {'N', 'V', '-', 'S', 'I', 'M', 0x01, 0x02, 0x03, 0x04};
constexpr std::uint8_t kReserved3[12] = {0xC0, 0xFF, 0xEE, 0, 1, 2, 3, 4, 5, 6, 7, 8};

// Copies no more than the field holds: a longer array is cut at the field's size, and a shorter
// one leaves the rest of the field untouched.
template <std::size_t N>
void WriteBytes(CameraPacket& p, BytesField f, const std::uint8_t (&bytes)[N]) {
  static_assert(N > 0);
  std::copy_n(bytes, std::min(N, f.size), p.bytes.begin() + f.offset);
}
}  // namespace

// The boot moment is set back by the initial run time: with 3600, RunTime(now) gives 3600 at once.
// m_upAgainAt copies m_bootedAt, so that member must stay declared first; being no later than
// `now`, it lets the camera answer from the start.
SimCamera::SimCamera(const CameraSettings& factory, const Ipv4Octets& ownAddress, std::uint32_t initialRunTime,
                     SimClock::time_point now, const CameraBehaviour& behaviour)
    : m_factory(factory),
      m_current(factory),
      m_ownAddress(ownAddress),
      m_bootedAt(now - std::chrono::seconds(initialRunTime)),
      m_upAgainAt(m_bootedAt),
      m_behaviour(behaviour) {}

// Whole seconds, rounded down: 2.9 seconds after boot reads 2. `now` must not lie before the boot
// moment, as a negative count would wrap to a huge unsigned value.
std::uint32_t SimCamera::RunTime(SimClock::time_point now) const {
  return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::seconds>(now - m_bootedAt).count());
}

std::vector<std::uint8_t> SimCamera::BuildReply(SimClock::time_point now, std::uint32_t searchTick) const {
  CameraPacket reply;
  reply.Set(fields::opcode, OPC_SEARCH_REPLY);
  if (m_behaviour.echoesTick) reply.Set(fields::searchTick, searchTick);
  WriteBytes(reply, fields::reserved1, kReserved1);
  reply.Set(fields::magic, CAMERA_MAGIC);
  reply.Set(fields::ipAddr, m_current.ip);
  reply.Set(fields::macAddr, m_current.mac);
  WriteBytes(reply, fields::reserved2, kReserved2);
  reply.Set(fields::netMask, m_current.netMask);
  reply.Set(fields::gateway, m_current.gateway);
  reply.Set(fields::dns1, m_current.dns1);
  reply.Set(fields::dns2, m_current.dns2);
  WriteBytes(reply, fields::reserved3, kReserved3);
  reply.Set(fields::httpPort, m_current.httpPort);
  reply.Set(fields::userId, m_current.userId);
  reply.Set(fields::rtspPort, m_current.rtspPort);
  reply.Set(fields::fwVersion, m_current.firmware);
  reply.Set(fields::flags, m_current.flags);
  reply.Set(fields::runTime, RunTime(now));
  // The packet is built in full either way; a short reply only loses its tail, where the run time
  // lies.
  const std::size_t size = m_behaviour.shortReplies ? CAMERA_PACKET_SHORT_SIZE : CAMERA_PACKET_SIZE;
  return {reply.bytes.begin(), reply.bytes.begin() + size};
}

// The run time counts from the start of the restart: a camera's clock runs
// while it boots, before it answers again.
void SimCamera::Reboot(SimClock::time_point now) {
  // With a restart time of 5 seconds, AnswersSearches is false for 5 seconds and the first reply
  // after that already reports a run time of 5.
  m_bootedAt = now;
  m_upAgainAt = now + m_behaviour.restartTime;
}

// The order of the checks decides the logged result: a settings command whose operation flag is
// not 1 gives "refused-op-flag" even on a camera that ignores such commands.
std::string SimCamera::Apply(const CameraPacket& command, SimClock::time_point now) {
  const std::uint8_t opcode = command.opcode();
  if (m_gone) return "ignored-gone";
  if (IsSettingsCommand(opcode) && command.Get(fields::opFlag) != 1) return "refused-op-flag";
  if (m_behaviour.ignoresSettingsCommands) {
    switch (opcode) {
      case OPC_SET_IP: return "ignored-set-ip";
      case OPC_SET_MAC: return "ignored-set-mac";
      case OPC_SET_AUTO_IP: return "ignored-set-auto-ip";
      case OPC_SET_DHCP: return "ignored-set-dhcp";
      default: break;
    }
  }
  switch (opcode) {
    case OPC_SET_IP:
      // The new address has a field of its own; ipAddr is the one that replies use for the present
      // address.
      m_current.ip = command.Get(fields::newIpAddr);
      m_current.netMask = command.Get(fields::netMask);
      m_current.gateway = command.Get(fields::gateway);
      m_current.dns1 = command.Get(fields::dns1);
      m_current.dns2 = command.Get(fields::dns2);
      return "set-ip";
    case OPC_SET_MAC: m_current.mac = command.Get(fields::newMacAddr); return "set-mac";
    case OPC_SET_AUTO_IP:
      // Takes the one bit from the command and keeps the others: if only DHCP is set now and the
      // command carries only Auto-IP, both end up set. A clear bit in the command clears it here.
      m_current.flags = (m_current.flags & ~FLAG_AUTO_IP) | (command.Get(fields::flags) & FLAG_AUTO_IP);
      return "set-auto-ip";
    case OPC_SET_DHCP:
      m_current.flags = (m_current.flags & ~FLAG_DHCP) | (command.Get(fields::flags) & FLAG_DHCP);
      return "set-dhcp";
    case OPC_REBOOT:
      if (m_behaviour.ignoresRestartCommands) return "ignored-reboot";
      Reboot(now);
      return "reboot";
    case OPC_FACTORY: {
      if (m_behaviour.ignoresRestartCommands) return "ignored-factory";
      // The settings go back to the factory's; the image the camera runs stays.
      const std::string firmware = m_current.firmware;
      // The MAC and IP address return too, so SourceAddress gives the camera's own address again.
      m_current = m_factory;
      m_current.firmware = firmware;
      Reboot(now);
      return "factory";
    }
    // From here on commands are only named for the log; no setting and no restart time changes.
    case OPC_LISTED: return "listed";
    case OPC_UPDATE_COMPLETE: return "update-complete";
    case OPC_ZOOM_IN_STEP:
    case OPC_ZOOM_OUT_STEP:
    case OPC_ZOOM_IN:
    case OPC_ZOOM_OUT:
    case OPC_ZOOM_STOP:
    case OPC_KEY_UP:
    case OPC_KEY_DOWN:
    case OPC_KEY_LEFT:
    case OPC_KEY_RIGHT:
    case OPC_KEY_CENTER: return "lens-or-menu-key";
    default: return "unknown-opcode";
  }
}

}  // namespace norvane::camsim

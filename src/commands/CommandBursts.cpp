#include "commands/CommandBursts.h"

#include <utility>

#include "base/Addresses.h"
#include "dialogs/SelectDlg.h"

namespace norvane {

namespace {
constexpr std::chrono::milliseconds kBurstPeriod{200};
}  // namespace

const CommandBursts::Burst* CommandBursts::Find(int timerId) const {
  for (const Burst* burst : {&m_ipChangeBurst, &m_autoIpBurst, &m_dhcpBurst, &m_macBurst, &m_planBurst}) {
    if (burst->timerId == timerId) return burst;
  }
  return nullptr;
}

CommandBursts::Burst* CommandBursts::Find(int timerId) {
  return const_cast<Burst*>(std::as_const(*this).Find(timerId));
}

bool CommandBursts::IsRunning(int timerId) const {
  const Burst* burst = Find(timerId);
  return burst != nullptr && burst->handle != 0;
}

bool CommandBursts::AnyRunning() const {
  for (const Burst* burst : {&m_planBurst, &m_macBurst, &m_dhcpBurst, &m_autoIpBurst, &m_ipChangeBurst}) {
    if (burst->handle != 0) return true;
  }
  return false;
}

void CommandBursts::StartIpChange(const IpChange& change) {
  m_ipChange = change;
  Start(m_ipChangeBurst);
}

void CommandBursts::StartModeChange(SelectMode mode) { Start(mode == SelectMode::kDhcp ? m_dhcpBurst : m_autoIpBurst); }

void CommandBursts::StartMacChange(const CameraPacket& packet) {
  m_macCommand = packet;
  Start(m_macBurst);
}

void CommandBursts::StartCommands(std::vector<CameraPacket> commands) {
  m_commands = std::move(commands);
  Start(m_planBurst);
}

void CommandBursts::Start(Burst& burst) {
  // Stop also resets the tick count, without which a restarted burst would send fewer times.
  Stop(burst);  // a running burst starts again from its first tick
  const int id = burst.timerId;
  // Captures the id and looks the burst up again on each tick; `this` must outlive the timer,
  // which the destructor's StopAll sees to.
  burst.handle = m_loop.SetTimer(id, kBurstPeriod, [this, id] { OnTimer(id); });
}

void CommandBursts::Stop(Burst& burst) {
  if (burst.handle == 0) return;
  m_loop.KillTimer(burst.timerId);
  burst.handle = 0;
  burst.ticks = 0;
}

void CommandBursts::StopAll() {
  for (Burst* burst : {&m_planBurst, &m_macBurst, &m_dhcpBurst, &m_autoIpBurst, &m_ipChangeBurst}) Stop(*burst);
  m_ipChange.reset();
  m_commands.clear();
  m_macCommand.reset();
}

bool CommandBursts::OnTimer(int timerId) {
  Burst* burst = Find(timerId);
  if (burst == nullptr) return false;
  Tick(*burst);
  return true;
}

void CommandBursts::Tick(Burst& burst) {
  if (burst.ticks == COMMAND_SEND_COUNT) {
    End(burst);
    return;
  }
  ++burst.ticks;
  switch (burst.timerId) {
    case TIMER_IP_CHANGE:
      if (m_ipChange) {
        SendIpChange(m_ipChange->count, m_ipChange->continuous, &m_ipChange->packet, m_ipChange->keepOwnGateways);
      }
      break;
    case TIMER_AUTO_IP: m_listOps.Run(ListOp::kAutoIp, m_choices, nullptr); break;
    case TIMER_DHCP: m_listOps.Run(ListOp::kDhcp, m_choices, nullptr); break;
    case TIMER_MAC_CHANGE: m_listOps.Run(ListOp::kMacChange, m_choices, m_macCommand ? &*m_macCommand : nullptr); break;
    case TIMER_PLAN:
      for (const CameraPacket& command : m_commands) {
        if (const Status sent = m_transport.SendPacket(command); !sent) events.failed.Emit(sent.GetError());
      }
      break;
    default: break;
  }
}

void CommandBursts::End(Burst& burst) {
  Stop(burst);
  if (burst.timerId == TIMER_IP_CHANGE) m_ipChange.reset();
  if (burst.timerId == TIMER_MAC_CHANGE) m_macCommand.reset();
  if (burst.timerId == TIMER_PLAN) m_commands.clear();
  events.ended.Emit();
}

bool CommandBursts::SendIpChange(int count, bool continuous, const CameraPacket* packet, bool keepOwnGateways) {
  if (packet == nullptr) return false;
  auto send = [this](const CameraPacket& record) {
    if (const Status sent = m_transport.SendPacket(record); !sent) events.failed.Emit(sent.GetError());
  };
  if (count == 1) {
    CameraPacket command = *packet;
    MakeCommand(command, OPC_SET_IP);
    send(command);
    return true;
  }
  IpChange change;
  change.packet = *packet;
  change.count = count;
  change.continuous = continuous;
  change.keepOwnGateways = keepOwnGateways;
  int k = 0;
  for (int cursor = m_table.FirstSelectedCursor(); cursor != 0;) {
    CameraPacket& record = m_table.Row(m_table.NextSelected(cursor)).packet;
    record = IpChangeRecord(change, record, k++);
    MakeCommand(record, OPC_SET_IP);
    send(record);
  }
  return true;
}

CameraPacket IpChangeRecord(const IpChange& change, const CameraPacket& camera, int k) {
  if (change.count == 1) return change.packet;
  CameraPacket record = camera;
  const Ipv4Octets first = change.packet.Get(fields::newIpAddr);
  record.Set(fields::newIpAddr, change.continuous ? ConsecutiveAddress(first, k) : first);
  if (!change.keepOwnGateways) record.Set(fields::gateway, change.packet.Get(fields::gateway));
  return record;
}

}  // namespace norvane

// The settings commands are not acknowledged, so each goes out five times,
// 200 ms apart, and a new scan afterwards shows what the cameras took.
#include "app/NorvaneDlg.h"
#include "commands/ListOperationCodes.h"

namespace norvane {

namespace {
constexpr std::chrono::milliseconds kBurstPeriod{200};
}  // namespace

const CNorvaneDlg::Burst* CNorvaneDlg::FindBurst(int timerId) const {
  for (const Burst* burst : {&m_ipChangeBurst, &m_autoIpBurst, &m_dhcpBurst, &m_macBurst}) {
    if (burst->timerId == timerId) return burst;
  }
  return nullptr;
}

bool CNorvaneDlg::IsBurstRunning(int timerId) const {
  const Burst* burst = FindBurst(timerId);
  return burst != nullptr && burst->handle != 0;
}

void CNorvaneDlg::StartBurst(Burst& burst) {
  StopBurst(burst);  // a running burst starts again from its first tick
  const int id = burst.timerId;
  burst.handle = m_loop.SetTimer(id, kBurstPeriod, [this, id] { OnTimer(id); });
}

void CNorvaneDlg::StopBurst(Burst& burst) {
  if (burst.handle == 0) return;
  m_loop.KillTimer(burst.timerId);
  burst.handle = 0;
  burst.ticks = 0;
}

void CNorvaneDlg::OnBurstTick(Burst& burst) {
  if (burst.ticks == COMMAND_SEND_COUNT) {
    EndBurst(burst);
    return;
  }
  ++burst.ticks;
  switch (burst.timerId) {
    case TIMER_IP_CHANGE:
      SendIpChange(m_nSelectedCount, m_bContinuousIp, m_ipCommandPacket ? &*m_ipCommandPacket : nullptr);
      break;
    case TIMER_AUTO_IP: RunListOp(LST_OP_AUTO_IP); break;
    case TIMER_DHCP: RunListOp(LST_OP_DHCP); break;
    case TIMER_MAC_CHANGE: RunListOp(LST_OP_MAC_CHANGE); break;
    default: break;
  }
}

void CNorvaneDlg::EndBurst(Burst& burst) {
  StopBurst(burst);
  if (burst.timerId == TIMER_IP_CHANGE) m_ipCommandPacket.reset();
  if (burst.timerId == TIMER_MAC_CHANGE) m_macCommandPacket.reset();
  // Starts a scan, or stops the one the operator started meanwhile.
  OnCommandButton(IDC_START_SCAN);
}

bool CNorvaneDlg::SendIpChange(int count, int continuous, const CameraPacket* packet) {
  if (packet == nullptr) return false;
  if (count == 1) {
    CameraPacket command = *packet;
    MakeCommand(command, OPC_SET_IP);
    m_transport.SendPacket(command);
    return true;
  }
  // Several cameras: each gets its own record with only the new address and the
  // gateway replaced, consecutive fourth octets when asked (no carry); with
  // m_bKeepOwnGateways only the address.
  const Ipv4Octets base = packet->Get(fields::newIpAddr);
  const Ipv4Octets gateway = packet->Get(fields::gateway);
  int k = 0;
  for (int cursor = m_cameraList.FirstSelectedCursor(); cursor != 0;) {
    CameraPacket& record = m_cameraList.Row(m_cameraList.NextSelected(cursor)).packet;
    Ipv4Octets address = base;
    if (continuous) address[3] = static_cast<std::uint8_t>((base[3] + k++) % 256);
    record.Set(fields::newIpAddr, address);
    if (!m_bKeepOwnGateways) record.Set(fields::gateway, gateway);
    MakeCommand(record, OPC_SET_IP);
    m_transport.SendPacket(record);
  }
  return true;
}

}  // namespace norvane

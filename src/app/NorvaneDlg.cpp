#include "app/NorvaneDlg.h"

#include <time.h>

#include "res/ControlIds.h"

namespace norvane {

std::uint32_t GetTickCount() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
                                    static_cast<std::uint64_t>(ts.tv_nsec) / 1'000'000u);
}

CNorvaneDlg::CNorvaneDlg(Ports ports)
    : m_loop(ports.loop),
      m_transport(ports.transport),
      m_view(ports.view),
      m_messages(ports.messages),
      m_dialogs(ports.dialogs),
      m_desktop(ports.desktop),
      m_updates(ports.updates),
      m_tickCount(std::move(ports.tickCount)) {}

CNorvaneDlg::~CNorvaneDlg() { OnDestroy(); }

bool CNorvaneDlg::OnInitDialog() {
  if (!m_bAdminMode) m_view.ShowControl(IDC_MAC, false);
  m_view.SetControlText(IDC_VERSION_LABEL, std::string("Version :") + NORVANE_VERSION_TEXT);
  if (!m_transport.OpenSendSocket()) return false;
  SetScanProgress(0);
  SwitchCommandButtons(false);
  m_view.SetControlText(IDC_MODE_LABEL, m_bAdminMode ? "ADMIN MODE" : "NORMAL MODE");
  return true;
}

void CNorvaneDlg::OnDestroy() {
  if (m_bDestroyed) return;
  m_bDestroyed = true;
  // The receive thread must not outlive the window whose records it hands over.
  if (m_transport.m_bScanning) m_transport.StopReceive();
  StopUpdates();
  for (Burst* burst : {&m_macBurst, &m_dhcpBurst, &m_autoIpBurst, &m_ipChangeBurst}) StopBurst(*burst);
  KillScanTimer();
  if (m_nStopTimer != 0) {
    m_loop.KillTimer(TIMER_SCAN_STOP);
    m_nStopTimer = 0;
  }
  m_ipCommandPacket.reset();
  m_macCommandPacket.reset();
}

void CNorvaneDlg::SwitchCommandButtons(bool enable) {
  for (int id : kCommandButtonGroup) m_view.EnableControl(id, enable);
  for (int id : kMenuKeys) m_view.EnableControl(id, false);
}

bool CNorvaneDlg::EnableCommandButtons(int enable, int group) {
  if (enable == 1 && (m_transport.m_bReplySeen <= 0 || m_bUpdating)) return false;
  if (group == 0 || group == 1) SwitchCommandButtons(enable != 0);
  return true;
}

void CNorvaneDlg::SetAdminMode(bool on) {
  m_bAdminMode = on;
  m_view.ShowControl(IDC_MAC, on);
  m_view.SetControlText(IDC_MODE_LABEL, on ? "ADMIN MODE" : "NORMAL MODE");
}

void CNorvaneDlg::SetScanProgress(int position) {
  m_scanProgress = position;
  m_view.SetProgress(position, SCAN_TICKS);
}

}  // namespace norvane

/*
 * Holds an ON/OFF choice in m_on: SetParams supplies it, OnInitDialog shows it and from then on
 * blocks SetParams, and radio clicks update it.
 */
#include "dialogs/SelectDlg.h"

#include <string>

namespace norvane {

bool CSelectDlg::SetParams(int count, SelectMode mode, bool on) {
  if (m_initialized) return false;
  m_nSelectedCount = count;
  m_mode = mode;
  m_on = on;
  return true;
}

void CSelectDlg::OnInitDialog(DialogControls& controls) {
  controls.SetChecked(IDC_ON, m_on);
  controls.SetChecked(IDC_OFF, !m_on);
  if (m_mode == SelectMode::kDhcp) controls.SetText(IDC_MODE_LABEL, "DHCP Mode :");
  if (m_mode == SelectMode::kAutoIp) controls.SetText(IDC_MODE_LABEL, "Auto IP Mode :");
  controls.SetText(IDC_COUNT, std::to_string(m_nSelectedCount));
  m_initialized = true;
}

// Reading IDC_ON alone is enough, since OFF is stored as its opposite.
void CSelectDlg::OnRadioClicked(const DialogControls& controls) { m_on = controls.IsChecked(IDC_ON); }

}  // namespace norvane

#include "dialogs/SelectDlg.h"

#include <string>

namespace norvane {

bool CSelectDlg::SetParams(int count, SelectMode mode, std::optional<bool> on) {
  if (m_initialized) return false;
  m_nSelectedCount = count;
  m_mode = mode;
  m_on = on.value_or(false);
  m_mixed = !on.has_value();
  return true;
}

void CSelectDlg::OnInitDialog(DialogControls& controls) {
  controls.SetChecked(IDC_ON, !m_mixed && m_on);
  controls.SetChecked(IDC_OFF, !m_mixed && !m_on);
  controls.Show(IDC_MIXED, m_mixed);
  controls.Enable(IDC_APPLY, !m_mixed);
  if (m_mode == SelectMode::kDhcp) controls.SetText(IDC_MODE_LABEL, "DHCP Mode :");
  if (m_mode == SelectMode::kAutoIp) controls.SetText(IDC_MODE_LABEL, "Auto IP Mode :");
  controls.SetText(IDC_COUNT, std::to_string(m_nSelectedCount));
  m_initialized = true;
}

void CSelectDlg::OnRadioClicked(DialogControls& controls) {
  if (!controls.IsChecked(IDC_ON) && !controls.IsChecked(IDC_OFF)) return;
  m_on = controls.IsChecked(IDC_ON);
  m_mixed = false;
  controls.Enable(IDC_APPLY, true);
}

}  // namespace norvane

#include "dialogs/SelectDlg.h"

#include <string>

namespace norvane {

bool CSelectDlg::SetParams(int count, int mode, int choice) {
  if (m_bInitialized != 0) return false;
  m_nSelectedCount = count;
  m_nMode = mode;
  m_nChoice = choice;
  return true;
}

void CSelectDlg::OnInitDialog(DialogControls& controls) {
  controls.SetChecked(IDC_ON, m_nChoice == 1);
  controls.SetChecked(IDC_OFF, m_nChoice != 1);
  if (m_nMode == MODE_DHCP) controls.SetText(IDC_MODE_LABEL, "DHCP Mode :");
  if (m_nMode == MODE_AUTO_IP) controls.SetText(IDC_MODE_LABEL, "Auto IP Mode :");
  controls.SetText(IDC_COUNT, std::to_string(m_nSelectedCount));
  m_bInitialized = 1;
}

void CSelectDlg::OnRadioClicked(const DialogControls& controls) {
  m_nChoice = controls.IsChecked(IDC_ON) ? 1 : 0;
}

}  // namespace norvane

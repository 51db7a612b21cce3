#include "dialogs/NotifyDlg.h"

#include <string>

namespace norvane {

void CNotifyDlg::OnInitDialog(DialogControls& controls) {
  controls.SetText(IDC_COUNT, std::to_string(m_nSelectedCount));
  switch (m_mode) {
    case NotifyMode::kUpdate: controls.SetText(IDC_QUESTION, "Do you want to run update?"); break;
    case NotifyMode::kCancelUpdate: controls.SetText(IDC_QUESTION, "Do you want to cancel update?"); break;
    case NotifyMode::kReboot: controls.SetText(IDC_QUESTION, "Do you want to reboot?"); break;
    case NotifyMode::kFactory: controls.SetText(IDC_QUESTION, "Do you want to factory set ?"); break;
    default: break;  // the template's own question stays
  }
}

}  // namespace norvane

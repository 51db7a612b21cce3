#include "dialogs/NotifyDlg.h"

#include <string>

namespace norvane {

void CNotifyDlg::OnInitDialog(DialogControls& controls) {
  controls.SetText(IDC_COUNT, std::to_string(m_nSelectedCount));
  switch (m_nMode) {
    case NOTIFY_UPDATE: controls.SetText(IDC_QUESTION, "Do you want to run update?"); break;
    case NOTIFY_CANCEL_UPDATE: controls.SetText(IDC_QUESTION, "Do you want to cancel update?"); break;
    case NOTIFY_REBOOT: controls.SetText(IDC_QUESTION, "Do you want to reboot?"); break;
    case NOTIFY_FACTORY: controls.SetText(IDC_QUESTION, "Do you want to factory set ?"); break;
    default: break;  // the template's own question stays
  }
}

}  // namespace norvane

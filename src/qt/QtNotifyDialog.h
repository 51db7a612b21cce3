// The yes/no confirmation before an update, a reboot or a factory reset,
// over the core's CNotifyDlg.
#pragma once

#include "dialogs/NotifyDlg.h"
#include "qt/PopupDialog.h"

namespace norvane::qt {

class QtNotifyDialog final : public PopupDialog {
  Q_OBJECT
 public:
  explicit QtNotifyDialog(CNotifyDlg& logic, QWidget* parent = nullptr);
  // Lets the logic fill the controls, as the window opens.
  void InitDialog();

 private:
  CNotifyDlg& m_logic;
};

}  // namespace norvane::qt

// The ON/OFF choice for DHCP or Auto-IP, over the core's CSelectDlg.
#pragma once

#include "dialogs/SelectDlg.h"
#include "qt/PopupDialog.h"

namespace norvane::qt {

class QtSelectDialog final : public PopupDialog {
  Q_OBJECT
 public:
  explicit QtSelectDialog(CSelectDlg& logic, QWidget* parent = nullptr);
  // Lets the logic fill the controls, as the window opens.
  void InitDialog();

 private:
  CSelectDlg& m_logic;
};

}  // namespace norvane::qt

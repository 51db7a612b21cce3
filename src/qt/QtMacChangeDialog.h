// The MAC address change, over the core's CMacChangeDlg: one large field
// with a fixed "HH:HH:HH:HH:HH:HH" shape, and a check box that swaps the
// field between two address templates.
#pragma once

#include "dialogs/MacChangeDlg.h"
#include "qt/PopupDialog.h"

namespace norvane::qt {

class QtMacChangeDialog final : public PopupDialog {
  Q_OBJECT
 public:
  explicit QtMacChangeDialog(CMacChangeDlg& logic, QWidget* parent = nullptr);
  // Lets the logic fill the controls, as the window opens.
  void InitDialog();

 private:
  CMacChangeDlg& m_logic;
};

}  // namespace norvane::qt

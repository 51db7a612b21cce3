// The IP change, over the core's CIpChangeDlg: five address rows in an
// "IP Setup" frame. With several cameras it takes the compact form: only the
// address and gateway rows, and a lower window with the answers moved up. For
// one camera outside its interface's subnet, a line under the rows offers a
// free address and a "Use" button that puts it in the fields. Under the frame
// the dialog names the cameras it changes and the addresses they will get.
#pragma once

#include "dialogs/IpChangeDlg.h"
#include "qt/PopupDialog.h"

namespace norvane::qt {

class QtIpChangeDialog final : public PopupDialog {
  Q_OBJECT
 public:
  explicit QtIpChangeDialog(CIpChangeDlg& logic, QWidget* parent = nullptr);
  // Lets the logic fill the controls, as the window opens, and takes the
  // compact form when the logic asks for it.
  void InitDialog();

 private:
  void FillModeList();
  void ShowCompactForm();
  // Makes room under the address rows for the suggested address and its "Use" button.
  void ShowSuggestionRow();
  // Places the cameras' names under the frame and keeps them up with the address typed.
  void ShowTargets();

  CIpChangeDlg& m_logic;
};

}  // namespace norvane::qt

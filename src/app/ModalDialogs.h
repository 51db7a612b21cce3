// Runs the parameter and confirmation dialogs modally over their logic
// objects and answers IDOK or IDCANCEL. Timers and posted work keep running
// while a dialog is open.
#pragma once

namespace norvane {

class CIpChangeDlg;
class CMacChangeDlg;
class CSelectDlg;
class CNotifyDlg;

class ModalDialogs {
 public:
  virtual ~ModalDialogs() = default;
  virtual int RunIpChange(CIpChangeDlg& dlg) = 0;
  virtual int RunMacChange(CMacChangeDlg& dlg) = 0;
  virtual int RunSelect(CSelectDlg& dlg) = 0;
  virtual int RunNotify(CNotifyDlg& dlg) = 0;
};

}  // namespace norvane

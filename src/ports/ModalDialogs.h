// Runs the parameter and confirmation dialogs modally over their logic
// objects and tells how the operator answered. Timers and posted work keep
// running while a dialog is open.
#pragma once

#include <string_view>

namespace norvane {

class CIpChangeDlg;
class CMacChangeDlg;
class CSelectDlg;
class CNotifyDlg;

// "Apply" / "Yes", or "Cancel" / "No" (or the window closed).
enum class DialogAnswer { kOk = 1, kCancel = 2 };

class ModalDialogs {
 public:
  virtual ~ModalDialogs() = default;
  virtual DialogAnswer RunIpChange(CIpChangeDlg& dlg) = 0;
  virtual DialogAnswer RunMacChange(CMacChangeDlg& dlg) = 0;
  virtual DialogAnswer RunSelect(CSelectDlg& dlg) = 0;
  virtual DialogAnswer RunNotify(CNotifyDlg& dlg) = 0;
  // A warning the operator must agree to before a command goes out: Yes is
  // kOk, No (the default, and closing the box) is kCancel.
  virtual DialogAnswer RunConfirm(std::string_view title, std::string_view text) = 0;
};

}  // namespace norvane

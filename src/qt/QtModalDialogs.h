// The desktop program's ModalDialogs: each dialog opens as a modal pop-up
// over the window given here, in a nested event loop (timers and posted work
// keep running), and tells how the operator answered. On "Apply" the IP and
// MAC change logic reads the fields before the dialog goes.
#pragma once

#include <QPointer>
#include <QWidget>

#include "ports/ModalDialogs.h"

namespace norvane::qt {

class QtModalDialogs final : public ModalDialogs {
 public:
  // `parent`: the window the dialogs open over; may be null.
  explicit QtModalDialogs(QWidget* parent);

  DialogAnswer RunIpChange(CIpChangeDlg& dlg) override;
  DialogAnswer RunMacChange(CMacChangeDlg& dlg) override;
  DialogAnswer RunSelect(CSelectDlg& dlg) override;
  DialogAnswer RunNotify(CNotifyDlg& dlg) override;
  // A warning message box with Yes and No; No is the default button.
  DialogAnswer RunConfirm(std::string_view title, std::string_view text) override;

 private:
  QPointer<QWidget> m_parent;
};

}  // namespace norvane::qt

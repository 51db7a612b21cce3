// The desktop program's ModalDialogs: each dialog opens as a modal pop-up
// over the window given here, in a nested event loop (timers and posted work
// keep running), and answers IDOK or IDCANCEL. On IDOK the IP and MAC change
// logic reads the fields before the dialog goes.
#pragma once

#include <QPointer>
#include <QWidget>

#include "app/ModalDialogs.h"

namespace norvane::qt {

class QtModalDialogs final : public ModalDialogs {
 public:
  // `parent`: the window the dialogs open over; may be null.
  explicit QtModalDialogs(QWidget* parent);

  int RunIpChange(CIpChangeDlg& dlg) override;
  int RunMacChange(CMacChangeDlg& dlg) override;
  int RunSelect(CSelectDlg& dlg) override;
  int RunNotify(CNotifyDlg& dlg) override;

 private:
  QPointer<QWidget> m_parent;
};

}  // namespace norvane::qt

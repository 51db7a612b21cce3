#include "qt/QtModalDialogs.h"

#include "qt/QtIpChangeDialog.h"
#include "qt/QtMacChangeDialog.h"
#include "qt/QtNotifyDialog.h"
#include "qt/QtSelectDialog.h"
#include "res/ControlIds.h"

namespace norvane::qt {

namespace {

// Opens a `Dialog` over `logic`, lets the logic fill it, waits for its answer
// and, on IDOK, hands the still-open controls to `onOk`.
template <class Dialog, class Logic, class OnOk>
int RunModal(QWidget* parent, Logic& logic, OnOk onOk) {
  // On the heap and watched: if the parent goes during the nested loop, it
  // takes the dialog with it.
  QPointer<Dialog> dialog = new Dialog(logic, parent);
  dialog->InitDialog();
  const int answer = dialog->exec() == IDOK ? IDOK : IDCANCEL;
  if (dialog.isNull()) return IDCANCEL;
  if (answer == IDOK) onOk(*dialog);
  delete dialog;
  return answer;
}

void NothingToRead(const PopupDialog& /*dialog*/) {}

}  // namespace

QtModalDialogs::QtModalDialogs(QWidget* parent) : m_parent(parent) {}

int QtModalDialogs::RunIpChange(CIpChangeDlg& dlg) {
  return RunModal<QtIpChangeDialog>(m_parent, dlg, [&dlg](const PopupDialog& d) { dlg.OnApply(d); });
}

int QtModalDialogs::RunMacChange(CMacChangeDlg& dlg) {
  return RunModal<QtMacChangeDialog>(m_parent, dlg, [&dlg](const PopupDialog& d) { dlg.OnApply(d); });
}

int QtModalDialogs::RunSelect(CSelectDlg& dlg) { return RunModal<QtSelectDialog>(m_parent, dlg, NothingToRead); }

int QtModalDialogs::RunNotify(CNotifyDlg& dlg) { return RunModal<QtNotifyDialog>(m_parent, dlg, NothingToRead); }

}  // namespace norvane::qt

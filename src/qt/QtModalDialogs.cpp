#include "qt/QtModalDialogs.h"

#include <QMessageBox>

#include "qt/QtIpChangeDialog.h"
#include "qt/QtMacChangeDialog.h"
#include "qt/QtNotifyDialog.h"
#include "qt/QtSelectDialog.h"
#include "qt/QtText.h"

namespace norvane::qt {

namespace {

// Opens a `Dialog` over `logic`, lets the logic fill it, waits for its answer
// and, on "Apply" / "Yes", hands the still-open controls to `onOk`.
template <class Dialog, class Logic, class OnOk>
DialogAnswer RunModal(QWidget* parent, Logic& logic, OnOk onOk) {
  // On the heap and watched: if the parent goes during the nested loop, it
  // takes the dialog with it.
  QPointer<Dialog> dialog = new Dialog(logic, parent);
  dialog->InitDialog();
  const DialogAnswer answer = dialog->exec() == kOkButtonId ? DialogAnswer::kOk : DialogAnswer::kCancel;
  if (dialog.isNull()) return DialogAnswer::kCancel;
  if (answer == DialogAnswer::kOk) onOk(*dialog);
  delete dialog;
  return answer;
}

void NothingToRead(const PopupDialog& /*dialog*/) {}

}  // namespace

QtModalDialogs::QtModalDialogs(QWidget* parent) : m_parent(parent) {}

DialogAnswer QtModalDialogs::RunIpChange(CIpChangeDlg& dlg) {
  return RunModal<QtIpChangeDialog>(m_parent, dlg, [&dlg](const PopupDialog& d) { dlg.OnApply(d); });
}

DialogAnswer QtModalDialogs::RunMacChange(CMacChangeDlg& dlg) {
  return RunModal<QtMacChangeDialog>(m_parent, dlg, [&dlg](const PopupDialog& d) { dlg.OnApply(d); });
}

DialogAnswer QtModalDialogs::RunSelect(CSelectDlg& dlg) {
  return RunModal<QtSelectDialog>(m_parent, dlg, NothingToRead);
}

DialogAnswer QtModalDialogs::RunNotify(CNotifyDlg& dlg) {
  return RunModal<QtNotifyDialog>(m_parent, dlg, [&dlg](const PopupDialog& d) { dlg.OnApply(d); });
}

DialogAnswer QtModalDialogs::RunConfirm(std::string_view title, std::string_view text) {
  // On the heap and watched, like the dialogs above: the parent may go during the nested loop.
  QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Warning, ToQString(title), ToQString(text),
                                              QMessageBox::Yes | QMessageBox::No, m_parent);
  box->setDefaultButton(QMessageBox::No);
  box->setEscapeButton(QMessageBox::No);
  const int answer = box->exec();
  if (box.isNull()) return DialogAnswer::kCancel;
  delete box;
  return answer == QMessageBox::Yes ? DialogAnswer::kOk : DialogAnswer::kCancel;
}

}  // namespace norvane::qt

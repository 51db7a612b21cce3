// The UPDATE command and the image chooser: checks, the confirmation, then an
// update batch for the selected rows.
#include "app/NorvaneDlg.h"

namespace norvane {

void CNorvaneDlg::OnBrowseUpdateFile() {
  if (auto path = m_desktop.ChooseOpenFile("System Files(*.bin)|*.bin")) {
    m_view.SetControlText(IDC_UPDATE_PATH, *path);
  }
}

void CNorvaneDlg::UpdateCommand() {
  if (!NeedsSelection()) return;
  m_updatePath = m_view.GetControlText(IDC_UPDATE_PATH);
  if (const Status allowed = m_operations.CanUpdate(m_updatePath); !allowed) {
    // A batch under way refuses the command without a word: its buttons are off.
    if (allowed.GetError().code != ErrorCode::kBusy) ShowError(allowed.GetError());
    return;
  }
  StartUpdate();
}

bool CNorvaneDlg::StartUpdate() {
  // One batch at a time: starting another would stop cameras in the middle of
  // taking their image.
  if (IsUpdating()) return false;
  m_selectedCount = m_table.SelectedCount();
  if (m_selectedCount == 0) return false;
  CNotifyDlg confirm;
  confirm.m_mode = NotifyMode::kUpdate;
  confirm.m_nSelectedCount = m_selectedCount;
  if (m_dialogs.RunNotify(confirm) == DialogAnswer::kCancel) {
    m_selectedCount = 0;
    return false;
  }
  EnableCommandButtons(false);
  m_marks.Clear();  // a new command: the marks of the last one go
  // The table may have changed while the question was open: the rows selected
  // now make the batch.
  if (const Status started = m_operations.StartUpdate(m_updatePath); !started) {
    ShowError(started.GetError());  // once for the batch; every camera ends in "Fail"
  }
  return true;
}

}  // namespace norvane

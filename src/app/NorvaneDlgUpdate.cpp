// The UPDATE command and the image chooser: the operator's answers to the
// rollout's checks and the confirmation, then the rollout; and the retry of
// the cameras that failed.
#include <algorithm>

#include "app/NorvaneDlg.h"

namespace norvane {

namespace {

constexpr const char* kTextImageTitle = "Firmware image";

}  // namespace

void CNorvaneDlg::OnBrowseUpdateFile() {
  if (auto path = m_desktop.ChooseOpenFile("System Files(*.bin)|*.bin")) {
    m_view.SetControlText(IDC_UPDATE_PATH, *path);
  }
}

void CNorvaneDlg::UpdateCommand() {
  if (!NeedsSelection()) return;
  m_updatePath = m_view.GetControlText(IDC_UPDATE_PATH);
  if (const Status allowed = m_session.Rollouts().CanUpdate(m_updatePath); !allowed) {
    // A batch under way refuses the command without a word: its buttons are off.
    if (allowed.GetError().code != ErrorCode::kBusy) ShowError(allowed.GetError());
    return;
  }
  StartUpdate();
}

bool CNorvaneDlg::StartUpdate(bool retry) {
  // One batch at a time: starting another would stop cameras in the middle of
  // taking their image.
  if (IsUpdating()) return false;
  Rollout& rollout = m_session.Rollouts();
  if (retry) rollout.SelectForRetry();
  m_selectedCount = m_table.SelectedCount();
  if (m_selectedCount == 0) return false;
  // The image is read and checked before anything is asked or sent: a wrong
  // file is refused here, not by every camera of the batch. A retry sends the
  // bytes the operator confirmed before.
  CheckedImage checked;
  if (retry && rollout.Image()) {
    checked.image = rollout.Image();
  } else {
    Result<CheckedImage> read = CheckImage(m_updatePath);
    if (!read) {
      m_selectedCount = 0;
      ShowError(read.GetError());
      return false;
    }
    checked = std::move(*read);
  }
  if (!checked.textLikeReason.empty()) {
    const std::string text = "The file " + checked.image->fileName +
                             " looks like text, not firmware: " + checked.textLikeReason +
                             ".\n\nSend it to the cameras anyway?";
    if (m_dialogs.RunConfirm(kTextImageTitle, text) != DialogAnswer::kOk) {
      m_selectedCount = 0;
      return false;
    }
  }
  CNotifyDlg confirm;
  confirm.m_mode = NotifyMode::kUpdate;
  confirm.m_nSelectedCount = m_selectedCount;
  confirm.m_imageText = checked.image->fileName + ", " + ImageSizeText(checked.image->bytes.size());
  confirm.m_imageSha256 = checked.image->sha256Hex;
  confirm.m_parallel = m_rolloutPlan.parallel;
  confirm.m_canary = m_rolloutPlan.canary;
  confirm.m_maxFailures = m_rolloutPlan.maxFailures;
  if (m_dialogs.RunNotify(confirm) == DialogAnswer::kCancel) {
    m_selectedCount = 0;
    return false;
  }
  m_rolloutPlan = RolloutPlan{confirm.m_parallel, confirm.m_canary, confirm.m_maxFailures};
  EnableCommandButtons(false);
  m_session.Marks().Clear();  // a new command: the marks of the last one go
  // The table may have changed while the question was open: the rows selected
  // now make the batch.
  if (const Status started = rollout.Start(checked.image, m_rolloutPlan, retry); !started) {
    ShowError(started.GetError());  // once for the batch; every camera ends in "Fail"
  }
  return true;
}

bool CNorvaneDlg::CanRetryFailed() const { return m_session.Rollouts().CanRetry(); }

bool CNorvaneDlg::RetryFailed() {
  if (!CanRetryFailed()) return false;
  // The listed cameras that ended "Fail" or "Skipped", with the rollout's
  // image and plan, as one more attempt of the same rollout.
  return StartUpdate(true);
}

}  // namespace norvane

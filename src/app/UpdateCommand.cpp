// The UPDATE command and the image chooser: checks, the confirmation, then an
// update batch for the selected rows; and the retry of the cameras that failed.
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
  if (const Status allowed = m_operations.CanUpdate(m_updatePath); !allowed) {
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
  m_selectedCount = m_table.SelectedCount();
  if (m_selectedCount == 0) return false;
  // The image is read and checked before anything is asked or sent: a wrong
  // file is refused here, not by every camera of the batch.
  Result<std::shared_ptr<const FirmwareImage>> image = ReadFirmwareImage(m_updatePath);
  if (!image) {
    m_selectedCount = 0;
    ShowError(image.GetError());
    return false;
  }
  if (const std::string reason = TextLikeReason(**image); !reason.empty()) {
    const std::string text = "The file " + (*image)->fileName + " looks like text, not firmware: " + reason +
                             ".\n\nSend it to the cameras anyway?";
    if (m_dialogs.RunConfirm(kTextImageTitle, text) != DialogAnswer::kOk) {
      m_selectedCount = 0;
      return false;
    }
  }
  CNotifyDlg confirm;
  confirm.m_mode = NotifyMode::kUpdate;
  confirm.m_nSelectedCount = m_selectedCount;
  confirm.m_imageText = (*image)->fileName + ", " + ImageSizeText((*image)->bytes.size());
  confirm.m_imageSha256 = (*image)->sha256Hex;
  confirm.m_parallel = m_rolloutPlan.parallel;
  confirm.m_canary = m_rolloutPlan.canary;
  confirm.m_maxFailures = m_rolloutPlan.maxFailures;
  if (m_dialogs.RunNotify(confirm) == DialogAnswer::kCancel) {
    m_selectedCount = 0;
    return false;
  }
  m_rolloutPlan = RolloutPlan{confirm.m_parallel, confirm.m_canary, confirm.m_maxFailures};
  EnableCommandButtons(false);
  m_marks.Clear();  // a new command: the marks of the last one go
  // The table may have changed while the question was open: the rows selected
  // now make the batch.
  if (const Status started = m_operations.StartUpdate(*image, m_rolloutPlan, retry); !started) {
    ShowError(started.GetError());  // once for the batch; every camera ends in "Fail"
  }
  return true;
}

bool CNorvaneDlg::CanRetryFailed() const {
  if (IsUpdating()) return false;
  for (const MacBytes& mac : m_operations.Report().FailedOrSkipped()) {
    if (m_table.IndexOfMac(mac) >= 0) return true;
  }
  return false;
}

bool CNorvaneDlg::RetryFailed() {
  if (!CanRetryFailed()) return false;
  // The listed cameras that ended "Fail" or "Skipped", with the rollout's image
  // and plan, as one more attempt of the same rollout.
  const std::vector<MacBytes> again = m_operations.Report().FailedOrSkipped();
  m_table.SelectOnly([&](const CameraRow& row) {
    return std::find(again.begin(), again.end(), row.packet.Get(fields::macAddr)) != again.end();
  });
  return StartUpdate(true);
}

}  // namespace norvane

// The main window's side of a firmware update: the image chooser, one upload
// per selected camera, and the progress texts of the "UPDATE" column.
#include <set>

#include "app/NorvaneDlg.h"
#include "dialogs/NotifyDlg.h"
#include "util/TextNumbers.h"

namespace norvane {

namespace {

// True when two rows show the same text in `column`.
bool HasDuplicateTexts(const CameraTable& table, int column) {
  std::set<std::string> seen;
  for (int i = 0; i < table.RowCount(); ++i) {
    if (!seen.insert(table.Row(i).texts[static_cast<std::size_t>(column)]).second) return true;
  }
  return false;
}

std::string ProgressText(const UpdateProgressMsg& msg) {
  switch (msg.nState) {
    case UPDATE_STATE_UPLOAD: return std::to_string(msg.nPercent) + " %";
    case UPDATE_STATE_WAIT: return "Wait..";
    case UPDATE_STATE_WRITING: return "Writing.." + std::to_string(msg.nPercent) + " %";
    case UPDATE_STATE_FINISH: return "Finish";
    case UPDATE_STATE_FAIL: return "Fail";
    default: return {};
  }
}

}  // namespace

void CNorvaneDlg::OnBrowseUpdateFile() {
  if (auto path = m_desktop.ChooseOpenFile("System Files(*.bin)|*.bin")) {
    m_view.SetControlText(IDC_UPDATE_PATH, *path);
  }
}

void CNorvaneDlg::UpdateCommand() {
  if (!NeedsSelection()) return;
  m_strUpdatePath = m_view.GetControlText(IDC_UPDATE_PATH);
  if (m_strUpdatePath.empty()) {
    m_messages.ShowMessage(" Not Found Update File Path ");
    return;
  }
  if (HasDuplicateTexts(m_cameraList, COL_IP) && HasDuplicateTexts(m_cameraList, COL_MAC)) {
    m_messages.ShowMessage("Please Check Same IP or MAC");
    return;
  }
  StartUpdate();
}

void CNorvaneDlg::PostUpdateProgress(UpdateProgressMsg msg) {
  m_loop.Post([this, alive = std::weak_ptr<int>(m_alive), msg] {
    if (alive.lock()) OnUpdateProgress(msg);
  });
}

bool CNorvaneDlg::StartUpdate() {
  m_nSelectedCount = m_cameraList.SelectedCount();
  if (m_nSelectedCount == 0) return false;
  CNotifyDlg confirm;
  confirm.m_nMode = NOTIFY_UPDATE;
  confirm.m_nSelectedCount = m_nSelectedCount;
  if (m_dialogs.RunNotify(confirm) == IDCANCEL) {
    m_nSelectedCount = 0;
    return false;
  }
  EnableCommandButtons(0, 0);
  m_bUpdating = true;
  m_pUpdaters.clear();
  m_pUpdaters.resize(static_cast<std::size_t>(m_nSelectedCount));

  // One copy of the image serves every camera of the batch.
  const std::shared_ptr<const FirmwareImage> image = LoadFirmwareImage(m_strUpdatePath);
  if (image) {
    if (const std::string problem = m_updates.OpenProgressListener(); !problem.empty()) {
      m_messages.ShowMessage(problem);  // once for the batch; each camera then ends in "Fail"
    }
  }

  std::size_t slot = 0;
  for (int cursor = m_cameraList.FirstSelectedCursor(); cursor != 0 && slot < m_pUpdaters.size(); ++slot) {
    const int row = m_cameraList.NextSelected(cursor);
    const CameraRow& camera = m_cameraList.Row(row);
    UpdateSlot& entry = m_pUpdaters[slot];
    entry.occupied = true;
    entry.camera = camera.packet;
    const UploadTarget target{static_cast<int>(slot), row, camera.texts[COL_IP],
                              static_cast<std::uint16_t>(DecimalTextToInt(camera.texts[COL_HTTP_PORT]))};
    if (image) {
      entry.job = m_updates.StartUpload(target, image, [this](UpdateProgressMsg msg) { PostUpdateProgress(msg); });
    } else {
      PostUpdateProgress({UPDATE_STATE_FAIL, target.slot, row, 0});
    }
  }
  // The table may have changed while the question was open; a batch left with
  // no camera at all ends here instead of waiting for messages that never come.
  EndUpdateIfDone();
  return true;
}

bool CNorvaneDlg::SlotHoldsUploader(int slot) const {
  return slot >= 0 && slot < UpdaterCount() && m_pUpdaters[static_cast<std::size_t>(slot)].occupied;
}

void CNorvaneDlg::ReleaseSlot(int slot) {
  if (!SlotHoldsUploader(slot)) return;
  m_pUpdaters[static_cast<std::size_t>(slot)] = UpdateSlot{};  // joins the finished upload's thread
}

void CNorvaneDlg::OnUpdateProgress(const UpdateProgressMsg& msg) {
  const std::string text = ProgressText(msg);
  if (text.empty()) return;
  if (onUpdateProgress && SlotHoldsUploader(msg.nSlot)) {
    onUpdateProgress(m_pUpdaters[static_cast<std::size_t>(msg.nSlot)].camera, msg);
  }
  m_cameraList.SetText(msg.nRow, COL_UPDATE, text);
  switch (msg.nState) {
    case UPDATE_STATE_UPLOAD:
      // Once this camera's own upload has reached 100 %, it alone is told the upload is complete.
      if (msg.nPercent >= 100 && SlotHoldsUploader(msg.nSlot)) {
        UpdateSlot& entry = m_pUpdaters[static_cast<std::size_t>(msg.nSlot)];
        if (!entry.completeSent) {
          entry.completeSent = true;
          CameraPacket command = entry.camera;
          MakeCommand(command, OPC_UPDATE_COMPLETE);
          m_transport.SendPacket(command);
        }
      }
      break;
    case UPDATE_STATE_FINISH:
      OnCommandButton(IDC_START_SCAN);
      ReleaseSlot(msg.nSlot);
      EndUpdateIfDone();
      break;
    case UPDATE_STATE_FAIL:
      ReleaseSlot(msg.nSlot);
      EndUpdateIfDone();
      break;
    default: break;
  }
}

bool CNorvaneDlg::EndUpdateIfDone() {
  if (!m_bUpdating) return false;
  for (const UpdateSlot& entry : m_pUpdaters) {
    if (entry.occupied) return true;
  }
  EnableCommandButtons(1, 0);
  m_pUpdaters.clear();
  m_bUpdating = false;
  m_updates.CloseProgressListener();
  return true;
}

void CNorvaneDlg::StopUpdates() {
  m_pUpdaters.clear();  // each upload stops and is joined
  if (m_bUpdating) m_updates.CloseProgressListener();
  m_bUpdating = false;
}

}  // namespace norvane

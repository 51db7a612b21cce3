// The main window's side of a firmware update: the image chooser, one upload
// per selected camera, and the progress texts of the "UPDATE" column.
#include <set>

#include "app/NorvaneDlg.h"
#include "dialogs/NotifyDlg.h"
#include "util/TextNumbers.h"

namespace norvane {

namespace {

// True when two selected rows show one IP address or carry one MAC address:
// two uploads to one address would share its write progress, and one MAC
// address would take the other camera's update-complete command.
bool SelectedRowsShareIpOrMac(const CameraTable& table) {
  std::set<std::string> addresses;
  std::set<MacBytes> macs;
  for (int cursor = table.FirstSelectedCursor(); cursor != 0;) {
    const CameraRow& row = table.Row(table.NextSelected(cursor));
    if (!addresses.insert(row.texts[COL_IP]).second) return true;
    if (!macs.insert(row.packet.Get(fields::macAddr)).second) return true;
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
  if (SelectedRowsShareIpOrMac(m_cameraList)) {
    m_messages.ShowMessage("Please Check Same IP or MAC");
    return;
  }
  StartUpdate();
}

void CNorvaneDlg::PostUpdateProgress(int batch, UpdateProgressMsg msg) {
  m_loop.Post([this, alive = std::weak_ptr<int>(m_alive), batch, msg] {
    if (alive.lock() && m_bUpdating && batch == m_nBatch) OnUpdateProgress(msg);
  });
}

bool CNorvaneDlg::StartUpdate() {
  // One batch at a time: starting another would stop cameras in the middle of
  // taking their image.
  if (m_bUpdating) return false;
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
  const int batch = ++m_nBatch;
  m_pUpdaters.clear();
  m_pUpdaters.resize(static_cast<std::size_t>(m_nSelectedCount));

  // One copy of the image serves every camera of the batch. The write-progress
  // port is opened before anything is sent: without it no camera's write could
  // be followed, so then nothing is uploaded and every camera ends in "Fail".
  const std::shared_ptr<const FirmwareImage> image = LoadFirmwareImage(m_strUpdatePath);
  std::string listenerProblem;
  if (image) listenerProblem = m_updates.OpenProgressListener();
  const bool upload = image != nullptr && listenerProblem.empty();

  std::size_t slot = 0;
  for (int cursor = m_cameraList.FirstSelectedCursor(); cursor != 0 && slot < m_pUpdaters.size(); ++slot) {
    const int row = m_cameraList.NextSelected(cursor);
    const CameraRow& camera = m_cameraList.Row(row);
    UpdateSlot& entry = m_pUpdaters[slot];
    entry.occupied = true;
    entry.camera = camera.packet;
    const UploadTarget target{static_cast<int>(slot), row, camera.texts[COL_IP],
                              static_cast<std::uint16_t>(DecimalTextToInt(camera.texts[COL_HTTP_PORT]))};
    if (upload) {
      entry.job = m_updates.StartUpload(
          target, image, [this, batch](UpdateProgressMsg msg) { PostUpdateProgress(batch, msg); });
    } else {
      PostUpdateProgress(batch, {UPDATE_STATE_FAIL, target.slot, row, 0});
    }
  }
  if (!listenerProblem.empty()) m_messages.ShowMessage(listenerProblem);  // once for the batch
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
  UpdateSlot& entry = m_pUpdaters[static_cast<std::size_t>(slot)];
  entry.job.reset();  // joins the finished upload's thread
  entry.occupied = false;
}

void CNorvaneDlg::OnUpdateProgress(const UpdateProgressMsg& msg) {
  const std::string text = ProgressText(msg);
  if (text.empty() || msg.nSlot < 0 || msg.nSlot >= UpdaterCount()) return;
  UpdateSlot& entry = m_pUpdaters[static_cast<std::size_t>(msg.nSlot)];
  if (onUpdateProgress && entry.occupied) onUpdateProgress(entry.camera, msg);
  // The text goes to the camera's own row, wherever a scan or a sort has put
  // it; a camera without a row gets none.
  const int row = m_cameraList.IndexOfMac(entry.camera.Get(fields::macAddr));
  if (row >= 0) m_cameraList.SetText(row, COL_UPDATE, text);
  switch (msg.nState) {
    case UPDATE_STATE_UPLOAD:
      // Once this camera's own upload has reached 100 %, it alone is told the upload is complete.
      if (msg.nPercent >= 100 && entry.occupied && !entry.completeSent) {
        entry.completeSent = true;
        CameraPacket command = entry.camera;
        MakeCommand(command, OPC_UPDATE_COMPLETE);
        m_transport.SendPacket(command);
      }
      break;
    case UPDATE_STATE_FINISH:
      // A new scan shows the updated camera; one that already runs serves as well.
      if (!m_transport.m_bScanning) StartScan();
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
  m_pUpdaters.clear();
  m_bUpdating = false;
  m_updates.CloseProgressListener();
  // A scan under way gives the buttons back when it ends.
  if (!m_transport.m_bScanning) EnableCommandButtons(1, 0);
  return true;
}

void CNorvaneDlg::StopUpdates() {
  m_pUpdaters.clear();  // each upload stops and is joined
  if (m_bUpdating) m_updates.CloseProgressListener();
  m_bUpdating = false;
}

}  // namespace norvane

#include "update/UpdateBatch.h"

namespace norvane {

std::string ProgressText(const UpdateProgressMsg& msg) {
  switch (msg.state) {
    case UpdateState::kUpload: return std::to_string(msg.percent) + " %";
    case UpdateState::kWait: return "Wait..";
    case UpdateState::kWriting: return "Writing.." + std::to_string(msg.percent) + " %";
    case UpdateState::kFinish: return "Finish";
    case UpdateState::kFail: return "Fail";
  }
  return {};
}

void UpdateBatch::Post(int batch, UpdateProgressMsg msg) {
  m_loop.Post([this, alive = std::weak_ptr<int>(m_alive), batch, msg] {
    if (alive.lock() && m_running && batch == m_batch) OnUpdateProgress(msg);
  });
}

Status UpdateBatch::Start(const std::vector<Camera>& cameras, const std::string& imagePath) {
  // One batch at a time: starting another would stop cameras in the middle of
  // taking their image.
  if (m_running) return Error{ErrorCode::kBusy, "An update is under way", 0, {}};
  m_running = true;
  const int batch = ++m_batch;
  m_slots.clear();
  m_slots.resize(cameras.size());

  // One copy of the image serves every camera of the batch. Without the
  // write-progress port no camera's write could be followed.
  const std::shared_ptr<const FirmwareImage> image = LoadFirmwareImage(imagePath);
  Status listener;
  if (image) listener = m_backend.OpenProgressListener();
  const bool upload = image != nullptr && listener.Ok();

  for (std::size_t slot = 0; slot < cameras.size(); ++slot) {
    const Camera& camera = cameras[slot];
    Slot& entry = m_slots[slot];
    entry.occupied = true;
    entry.camera = camera.record;
    const UploadTarget target{static_cast<int>(slot), camera.row, camera.address, camera.port};
    if (upload) {
      entry.job = m_backend.StartUpload(target, image, [this, batch](UpdateProgressMsg msg) { Post(batch, msg); });
    } else {
      Post(batch, {UpdateState::kFail, target.slot, camera.row, 0});
    }
  }
  // A batch without cameras ends here instead of waiting for messages that never come.
  EndUpdateIfDone();
  return listener;
}

bool UpdateBatch::SlotHoldsUploader(int slot) const {
  return slot >= 0 && slot < SlotCount() && m_slots[static_cast<std::size_t>(slot)].occupied;
}

void UpdateBatch::ReleaseSlot(int slot) {
  if (!SlotHoldsUploader(slot)) return;
  Slot& entry = m_slots[static_cast<std::size_t>(slot)];
  entry.job.reset();  // joins the finished upload's thread
  entry.occupied = false;
}

void UpdateBatch::OnUpdateProgress(const UpdateProgressMsg& msg) {
  const std::string text = ProgressText(msg);
  if (text.empty() || msg.slot < 0 || msg.slot >= SlotCount()) return;
  Slot& entry = m_slots[static_cast<std::size_t>(msg.slot)];
  if (progress && entry.occupied) progress(entry.camera, msg);
  // The text goes to the camera's own row, wherever a scan or a sort has put
  // it; a camera without a row gets none.
  const int row = m_table.IndexOfMac(entry.camera.Get(fields::macAddr));
  if (row >= 0) m_table.SetText(row, COL_UPDATE, text);
  switch (msg.state) {
    case UpdateState::kUpload:
      // Once this camera's own upload has reached 100 %, it alone is told the upload is complete.
      if (msg.percent >= 100 && entry.occupied && !entry.completeSent) {
        entry.completeSent = true;
        CameraPacket command = entry.camera;
        MakeCommand(command, OPC_UPDATE_COMPLETE);
        if (const Status sent = m_transport.SendPacket(command); !sent && failed) failed(sent.GetError());
      }
      break;
    case UpdateState::kFinish:
      if (cameraFinished) cameraFinished();
      ReleaseSlot(msg.slot);
      EndUpdateIfDone();
      break;
    case UpdateState::kFail:
      ReleaseSlot(msg.slot);
      EndUpdateIfDone();
      break;
    default: break;
  }
}

bool UpdateBatch::EndUpdateIfDone() {
  if (!m_running) return false;
  for (const Slot& entry : m_slots) {
    if (entry.occupied) return true;
  }
  m_slots.clear();
  m_running = false;
  m_backend.CloseProgressListener();
  if (ended) ended();
  return true;
}

void UpdateBatch::Stop() {
  m_slots.clear();  // each upload stops and is joined
  if (m_running) m_backend.CloseProgressListener();
  m_running = false;
}

}  // namespace norvane

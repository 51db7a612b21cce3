#include "update/UpdateBatch.h"

#include "res/ControlIds.h"

namespace norvane {

std::string ProgressText(const UpdateProgressMsg& msg) {
  switch (msg.state) {
    case UpdateState::kUpload: return std::to_string(msg.percent) + " %";
    case UpdateState::kWait: return "Wait..";
    case UpdateState::kWriting: return "Writing.." + std::to_string(msg.percent) + " %";
    case UpdateState::kFinish: return "Finish";
    case UpdateState::kFail: return "Fail";
    case UpdateState::kSkipped: return "Skipped";
  }
  return {};
}

UpdateBatch::UpdateBatch(EventLoop& loop, UpdateBackend& backend, CameraTransport& transport, CameraTable& table)
    : m_backend(backend), m_transport(transport), m_table(table) {
  constexpr std::size_t kMessagesPerChunk = 64;
  m_messages = TurnInbox<BatchMessage>::Make(
      loop, TIMER_PROGRESS_TURN,
      [this](const std::vector<BatchMessage>& messages) {
        for (const BatchMessage& message : messages) {
          if (m_running && message.batch == m_batch) OnUpdateProgress(message.msg);
        }
      },
      kMessagesPerChunk, m_alive);
}

void UpdateBatch::Post(int batch, UpdateProgressMsg msg) { m_messages->AddOne(BatchMessage{batch, std::move(msg)}); }

Status UpdateBatch::Start(const std::vector<Camera>& cameras, const std::string& imagePath, const RolloutPlan& plan) {
  if (m_running) return MakeError(ErrorCode::kBusy, "An update is under way");
  return Start(cameras, LoadFirmwareImage(imagePath), plan);
}

Status UpdateBatch::Start(const std::vector<Camera>& cameras, std::shared_ptr<const FirmwareImage> image,
                          const RolloutPlan& plan) {
  // One batch at a time: starting another would stop cameras in the middle of
  // taking their image.
  if (m_running) return MakeError(ErrorCode::kBusy, "An update is under way");
  m_running = true;
  const int batch = ++m_batch;
  m_slots.clear();
  m_slots.resize(cameras.size());
  m_occupied = 0;
  m_atWork = 0;
  m_nextWaiting = 0;
  m_plan = plan;
  m_failures = 0;
  m_waitForFirst = false;
  m_firstFailed = false;
  m_stopAsked = false;

  // One copy of the image serves every camera of the batch. Without the
  // write-progress port no camera's write could be followed.
  Status listener;
  if (image) listener = m_backend.OpenProgressListener();
  const bool upload = image != nullptr && listener.Ok();
  m_image = upload ? std::move(image) : nullptr;

  for (std::size_t slot = 0; slot < cameras.size(); ++slot) {
    const Camera& camera = cameras[slot];
    Slot& entry = m_slots[slot];
    entry.occupied = true;
    ++m_occupied;
    entry.camera = camera.record;
    entry.source = camera.source;
    entry.target = UploadTarget{static_cast<int>(slot), camera.row, camera.address, camera.port};
    if (!upload) {
      MarkStarted(entry);
      Post(batch, {UpdateState::kFail, static_cast<int>(slot), camera.row, 0,
                   image ? "no write-progress port" : "the image could not be read"});
    }
  }
  StartWaiting();
  // A batch without cameras ends here instead of waiting for messages that never come.
  EndUpdateIfDone();
  return listener;
}

bool UpdateBatch::StartsNoMore() const {
  return m_stopAsked || m_firstFailed || (m_plan.maxFailures > 0 && m_failures >= m_plan.maxFailures);
}

void UpdateBatch::StartNoMore() {
  if (!m_running) return;
  m_stopAsked = true;
  StartWaiting();
}

void UpdateBatch::MarkStarted(Slot& entry) {
  if (entry.started) return;
  entry.started = true;
  ++m_atWork;
}

void UpdateBatch::StartWaiting() {
  if (!m_running) return;
  const int batch = m_batch;
  // Cameras start in slot order and never stop being started: the walk goes
  // on from the first that waits, so a batch of thousands is not walked
  // whole each time one camera ends.
  for (; m_nextWaiting < m_slots.size(); ++m_nextWaiting) {
    Slot& entry = m_slots[m_nextWaiting];
    if (!entry.occupied || entry.started) continue;
    if (StartsNoMore()) {
      // Ends through the loop like any message, after those already posted.
      MarkStarted(entry);
      Post(batch, {UpdateState::kSkipped, entry.target.slot, entry.target.row, 0,
                   m_stopAsked     ? "the operator stopped the update"
                   : m_firstFailed ? "the first camera did not come back updated"
                                   : "the failure limit was reached"});
      continue;
    }
    if (m_waitForFirst) return;
    if (m_plan.parallel > 0 && m_atWork >= m_plan.parallel) return;
    // The first camera of a canary plan goes alone.
    if (m_plan.canary && m_atWork == 0 && entry.target.slot == 0 && m_slots.size() > 1) m_waitForFirst = true;
    MarkStarted(entry);
    entry.job = m_backend.StartUpload(entry.target, m_image,
                                      [this, batch](UpdateProgressMsg msg) { Post(batch, std::move(msg)); });
    if (m_waitForFirst) {
      ++m_nextWaiting;
      return;
    }
  }
}

void UpdateBatch::ContinueAfterFirstCamera(bool cameBack) {
  if (!m_running || !m_waitForFirst) return;
  m_waitForFirst = false;
  if (!cameBack) m_firstFailed = true;
  StartWaiting();
  EndUpdateIfDone();
}

void UpdateBatch::CountFailure() {
  if (!m_running) return;
  ++m_failures;
  StartWaiting();
}

bool UpdateBatch::SlotHoldsUploader(int slot) const {
  return slot >= 0 && slot < SlotCount() && m_slots[static_cast<std::size_t>(slot)].occupied;
}

void UpdateBatch::ReleaseSlot(int slot) {
  if (!SlotHoldsUploader(slot)) return;
  Slot& entry = m_slots[static_cast<std::size_t>(slot)];
  entry.job.reset();  // joins the finished upload's thread
  entry.occupied = false;
  --m_occupied;
  if (entry.started) --m_atWork;
}

void UpdateBatch::OnUpdateProgress(const UpdateProgressMsg& msg) {
  const std::string text = ProgressText(msg);
  if (text.empty() || msg.slot < 0 || msg.slot >= SlotCount()) return;
  Slot& entry = m_slots[static_cast<std::size_t>(msg.slot)];
  if (entry.occupied) events.progress.Emit(entry.camera, msg);
  // The text goes to the camera's own row, wherever a scan or a sort has put
  // it; a camera without a row gets none, and a clone of it at another address
  // none either.
  const int row = m_table.IndexOfCamera(entry.camera.Get(fields::macAddr), entry.source);
  if (row >= 0) m_table.SetText(row, COL_UPDATE, text);
  switch (msg.state) {
    case UpdateState::kUpload:
      // Once this camera's own upload has reached 100 %, it alone is told the
      // upload is complete. An uploader posts 100 % only when the camera has
      // confirmed that it has the whole request, so this follows the camera,
      // not the kernel's buffers.
      if (msg.percent >= 100 && entry.occupied && !entry.completeSent) {
        entry.completeSent = true;
        CameraPacket command = entry.camera;
        MakeCommand(command, OPC_UPDATE_COMPLETE);
        if (const Status sent = m_transport.SendPacket(command); !sent) events.failed.Emit(sent.GetError());
      }
      break;
    case UpdateState::kFinish:
      events.cameraFinished.Emit();
      // The first camera's own proof decides whether the others start; the
      // batch waits for it.
      if (m_waitForFirst && msg.slot == 0 && entry.occupied) {
        if (!events.firstCameraFinished.Empty()) {
          events.firstCameraFinished.Emit(entry.camera);
        } else {
          m_waitForFirst = false;  // nobody to judge it: its "Finish" has to do
        }
      }
      ReleaseSlot(msg.slot);
      StartWaiting();
      EndUpdateIfDone();
      break;
    case UpdateState::kFail:
      if (entry.occupied) {
        ++m_failures;
        if (m_waitForFirst && msg.slot == 0) {
          m_waitForFirst = false;
          m_firstFailed = true;
        }
      }
      ReleaseSlot(msg.slot);
      StartWaiting();
      EndUpdateIfDone();
      break;
    case UpdateState::kSkipped:
      ReleaseSlot(msg.slot);
      EndUpdateIfDone();
      break;
    default: break;
  }
}

bool UpdateBatch::EndUpdateIfDone() {
  if (!m_running) return false;
  if (m_occupied > 0) return true;
  m_slots.clear();
  m_image.reset();
  m_running = false;
  m_backend.CloseProgressListener();
  events.ended.Emit();
  return true;
}

void UpdateBatch::Stop() {
  m_slots.clear();  // each upload stops and is joined
  m_occupied = 0;
  m_atWork = 0;
  m_nextWaiting = 0;
  m_image.reset();
  if (m_running) m_backend.CloseProgressListener();
  m_running = false;
}

}  // namespace norvane

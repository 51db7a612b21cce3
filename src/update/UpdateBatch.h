// An update batch: one upload per camera, all at once, the batch's one
// write-progress listener, and the progress texts of the "UPDATE" column. Each
// text goes to the row holding its camera's MAC address; the batch ends when
// its last camera has reached "Finish" or "Fail".
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Result.h"
#include "discovery/CameraTable.h"
#include "discovery/CameraTransport.h"
#include "ports/EventLoop.h"
#include "update/UpdateBackend.h"

namespace norvane {

// The text of the "UPDATE" column for a progress message: "37 %", "Wait..",
// "Writing..42 %", "Finish" or "Fail"; empty for an unknown state.
std::string ProgressText(const UpdateProgressMsg& msg);

class UpdateBatch {
 public:
  // A camera of the batch, as its row showed it when the batch started.
  struct Camera {
    int row;
    CameraPacket record;
    std::string address;  // the row's address text
    std::uint16_t port;   // the row's HTTP port
  };

  UpdateBatch(EventLoop& loop, UpdateBackend& backend, CameraTransport& transport, CameraTable& table)
      : m_loop(loop), m_backend(backend), m_transport(transport), m_table(table) {}
  ~UpdateBatch() { Stop(); }
  UpdateBatch(const UpdateBatch&) = delete;
  UpdateBatch& operator=(const UpdateBatch&) = delete;

  // Starts a batch for `cameras` with the image at `imagePath`. The image is
  // read once and the write-progress port opened before anything is sent; when
  // either fails, every camera ends in "Fail" and nothing is uploaded (the
  // port's problem is returned, for the operator; an unreadable image is not).
  // Refused while a batch runs.
  Status Start(const std::vector<Camera>& cameras, const std::string& imagePath);
  // A message of the running batch.
  void OnUpdateProgress(const UpdateProgressMsg& msg);
  // Ends the batch when no camera is left at work; false when none runs.
  bool EndUpdateIfDone();
  // Stops every upload and waits for it, when the window goes.
  void Stop();

  bool IsRunning() const { return m_running; }
  int SlotCount() const { return static_cast<int>(m_slots.size()); }
  bool SlotHoldsUploader(int slot) const;

  // Told about each progress message, with the camera's record from the
  // batch's start: for front ends that follow cameras, not rows.
  std::function<void(const CameraPacket& camera, const UpdateProgressMsg& msg)> progress;
  // A camera has written its image: the window shows it by a new scan.
  std::function<void()> cameraFinished;
  // The last camera has ended.
  std::function<void()> ended;
  // An update-complete command could not be sent.
  std::function<void(const Error&)> failed;

 private:
  // One camera of the batch: its upload, and its record as it was when the
  // batch started, which the update-complete command is made of and whose MAC
  // address finds the camera's row. The record outlives the upload.
  struct Slot {
    bool occupied = false;
    std::unique_ptr<UploadJob> job;
    CameraPacket camera;
    bool completeSent = false;
  };

  // Hands an uploader's message to the user-interface thread, marked with its
  // batch: a message of a batch that has ended is dropped there.
  void Post(int batch, UpdateProgressMsg msg);
  void ReleaseSlot(int slot);

  EventLoop& m_loop;
  UpdateBackend& m_backend;
  CameraTransport& m_transport;
  CameraTable& m_table;

  bool m_running = false;
  std::vector<Slot> m_slots;
  int m_batch = 0;  // counts the batches started
  // Work posted from other threads checks it, so none reaches a batch that is gone.
  std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

}  // namespace norvane

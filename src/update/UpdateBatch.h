// An update batch: one upload per camera, all at once or in waves of a few at a
// time, the batch's one write-progress listener, and the progress texts of the
// "UPDATE" column. Each text goes to the row of its camera (its MAC address,
// answering from where it did when the batch started); the batch ends when its
// last camera has reached "Finish", "Fail" or "Skipped".
//
// Cameras start in the order given. A camera that ends lets the next waiting
// one start. Once the plan's failure limit is reached, or the first camera of a
// plan that starts with one has failed, no waiting camera starts any more:
// each ends "Skipped", while those already at work go on to their end.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/Result.h"
#include "base/Signal.h"
#include "discovery/CameraTable.h"
#include "discovery/CameraTransport.h"
#include "ports/EventLoop.h"
#include "ports/TurnInbox.h"
#include "update/RolloutPlan.h"
#include "update/UpdateBackend.h"

namespace norvane {

// The text of the "UPDATE" column for a progress message: "37 %", "Wait..",
// "Writing..42 %", "Finish", "Fail" or "Skipped"; empty for an unknown state.
std::string ProgressText(const UpdateProgressMsg& msg);

class UpdateBatch {
 public:
  // A camera of the batch, as its row showed it when the batch started.
  struct Camera {
    int row;
    CameraPacket record;
    std::string address;  // the row's address text
    std::uint16_t port;   // the row's HTTP port
    // Where the camera answered from (0.0.0.0: not known): with its MAC
    // address, the camera whose row shows the progress, and no clone's.
    Ipv4Octets source{};
  };

  UpdateBatch(EventLoop& loop, UpdateBackend& backend, CameraTransport& transport, CameraTable& table);
  ~UpdateBatch() { Stop(); }
  UpdateBatch(const UpdateBatch&) = delete;
  UpdateBatch& operator=(const UpdateBatch&) = delete;

  // Starts a batch for `cameras` with the image at `imagePath`. The image is
  // read once and the write-progress port opened before anything is sent; when
  // either fails, every camera ends in "Fail" and nothing is uploaded (the
  // port's problem is returned, for the operator; an unreadable image is not).
  // Refused while a batch runs.
  Status Start(const std::vector<Camera>& cameras, const std::string& imagePath, const RolloutPlan& plan = {});
  // The same with an image already read and checked (nothing: every camera fails).
  Status Start(const std::vector<Camera>& cameras, std::shared_ptr<const FirmwareImage> image,
               const RolloutPlan& plan = {});
  // A message of the running batch.
  void OnUpdateProgress(const UpdateProgressMsg& msg);
  // Ends the batch when no camera is left at work; false when none runs.
  bool EndUpdateIfDone();
  // Stops every upload and waits for it, when the window goes.
  void Stop();

  // After a plan's first camera has written its image the others wait for
  // this: whether it came back running the new firmware. Without it, none of
  // them starts.
  void ContinueAfterFirstCamera(bool cameBack);
  // A failure found after a camera's "Finish" (it came back on its old
  // firmware, or not at all) counts towards the plan's limit.
  void CountFailure();
  // The operator asked to stop: no waiting camera starts (each ends
  // "Skipped"), while those at work go on to their end.
  void StartNoMore();

  bool IsRunning() const { return m_running; }
  // Cameras at work now: uploading, or waiting for the write to end.
  int CamerasAtWork() const { return m_atWork; }
  int Failures() const { return m_failures; }
  const RolloutPlan& Plan() const { return m_plan; }
  int SlotCount() const { return static_cast<int>(m_slots.size()); }
  bool SlotHoldsUploader(int slot) const;

  struct Events {
    // Each progress message, with the camera's record from the batch's
    // start: for front ends that follow cameras, not rows.
    Signal<const CameraPacket&, const UpdateProgressMsg&> progress;
    // A camera has written its image: the window shows it by a new scan.
    Signal<> cameraFinished;
    // The plan's first camera has written its image; the batch waits for
    // ContinueAfterFirstCamera (with nobody listening, its "Finish" has to do).
    Signal<const CameraPacket&> firstCameraFinished;
    Signal<> ended;               // the last camera has ended
    Signal<const Error&> failed;  // an update-complete command could not be sent
  };
  Events events;

 private:
  // One camera of the batch: its upload, and its record as it was when the
  // batch started, which the update-complete command is made of and whose MAC
  // address finds the camera's row. The record outlives the upload.
  struct Slot {
    bool occupied = false;  // not yet ended: waiting, or at work
    bool started = false;   // its upload started, or it was skipped
    std::unique_ptr<UploadJob> job;
    UploadTarget target{};
    CameraPacket camera;
    Ipv4Octets source{};
    bool completeSent = false;
  };

  // Hands an uploader's message to the user-interface thread, marked with its
  // batch: a message of a batch that has ended is dropped there. Hundreds of
  // uploads report each percent: the messages reach the thread in turns of
  // bounded time (TurnInbox), in the order they came.
  void Post(int batch, UpdateProgressMsg msg);
  struct BatchMessage {
    int batch;
    UpdateProgressMsg msg;
  };
  void ReleaseSlot(int slot);
  // A camera's upload started, or it was ended without one (failed or skipped).
  void MarkStarted(Slot& entry);
  // Starts waiting cameras while the plan lets them, or skips them all once it
  // never will.
  void StartWaiting();
  bool StartsNoMore() const;

  UpdateBackend& m_backend;
  CameraTransport& m_transport;
  CameraTable& m_table;

  bool m_running = false;
  std::vector<Slot> m_slots;
  // Kept as the slots change, for batches of thousands: the slots not yet
  // ended, those started and not yet ended, and the first that may still wait.
  int m_occupied = 0;
  int m_atWork = 0;
  std::size_t m_nextWaiting = 0;
  int m_batch = 0;  // counts the batches started
  RolloutPlan m_plan;
  std::shared_ptr<const FirmwareImage> m_image;
  int m_failures = 0;
  // The first camera of a plan that starts with one has not yet shown that it
  // came back on the new firmware; true when it failed.
  bool m_waitForFirst = false;
  bool m_firstFailed = false;
  bool m_stopAsked = false;
  // Work posted from other threads checks it, so none reaches a batch that is gone.
  std::shared_ptr<int> m_alive = std::make_shared<int>(0);
  std::shared_ptr<TurnInbox<BatchMessage>> m_messages;
};

}  // namespace norvane

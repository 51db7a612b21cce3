// A firmware rollout, from the check of its image to the proof that each
// camera runs it: the image checks, the batch (waves, the first camera alone,
// the failure limit, all in UpdateBatch), the proof that follows each camera
// that wrote its image, the searches that proof needs, the retries and the
// report. The window and the command-line tool start, retry and follow
// rollouts through this class alone, so no rule of a rollout is written twice.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/Result.h"
#include "base/Signal.h"
#include "discovery/CameraTable.h"
#include "ports/EventLoop.h"
#include "session/AnswerWitness.h"
#include "session/FirmwareProof.h"
#include "session/RolloutReport.h"
#include "session/ScanControl.h"
#include "update/FirmwareImage.h"
#include "update/RolloutPlan.h"
#include "update/UpdateBatch.h"

namespace norvane {

// An image read and checked: refused when it cannot be sent at all; one that
// looks like text is sent only when the operator agrees (`textLikeReason` says why).
struct CheckedImage {
  std::shared_ptr<const FirmwareImage> image;
  std::string textLikeReason;  // empty: it does not look like text
};
[[nodiscard]] Result<CheckedImage> CheckImage(const std::string& imagePath);

// The write-progress port could not be opened: the batch started, and every
// camera ends "Fail" for it; that is the rollout's outcome, not a refusal.
bool IsProgressPortError(const Error& error);

class Rollout {
 public:
  struct Owners {
    EventLoop& loop;
    CameraTable& table;
    ScanCycle& scan;
    ScanControl& scans;
    UpdateBatch& batch;
  };
  explicit Rollout(Owners owners);
  Rollout(const Rollout&) = delete;
  Rollout& operator=(const Rollout&) = delete;

  // --- Starting ---

  // Refused without an image path, and for the reasons CanUpdateSelection gives.
  [[nodiscard]] Status CanUpdate(const std::string& imagePath) const;
  // Refused when two selected cameras share an IP address or a MAC address,
  // when a selected camera is to be reached elsewhere than where it answered
  // (a record that answered no search, names another address or an impossible
  // port, or a camera that answered from two addresses), when another listed
  // camera answers with a selected camera's MAC address (it would take the
  // update-complete command too), and while a batch runs.
  [[nodiscard]] Status CanUpdateSelection() const;
  // A rollout of the selected cameras with the image at `imagePath`, read and
  // checked first, all at once.
  [[nodiscard]] Status Start(const std::string& imagePath);
  // A rollout of the selected cameras with an image already checked, by
  // `plan`. A new rollout forgets the last one's report; a retry (`retry`)
  // adds to it. An error also when the batch started but every camera ends in
  // "Fail" (the write-progress port could not be opened).
  [[nodiscard]] Status Start(std::shared_ptr<const FirmwareImage> image, const RolloutPlan& plan, bool retry = false);

  // --- Retrying ---

  // The cameras of the last rollout that ended "Fail" or "Skipped", in its order.
  std::vector<MacBytes> ToRetry() const { return m_report.ToRetry(); }
  // Whether a retry would reach any: no batch runs, and one of them is listed.
  bool CanRetry() const;
  // Selects exactly the listed cameras a retry is for.
  void SelectForRetry();
  // One more attempt of the last rollout: its image and plan, for the cameras
  // SelectForRetry picks.
  [[nodiscard]] Status Retry();
  const std::shared_ptr<const FirmwareImage>& Image() const { return m_image; }
  const RolloutPlan& Plan() const { return m_plan; }

  // --- The proof that each camera runs its new firmware ---

  // How long a camera may take to come back after writing its image.
  void SetReturnTime(std::chrono::milliseconds time) { m_returnTime = time; }
  // A camera counts as updated only when it comes back reporting this
  // firmware text; empty: any other than before.
  void SetExpectedVersion(std::string version) {
    m_proof.SetExpectedVersion(version);
    m_expectedVersion = std::move(version);
  }
  const std::string& ExpectedVersion() const { return m_expectedVersion; }
  // A camera that already reports the expected firmware is left alone: it is
  // "already on" it, nothing is sent to it, and it counts as done; unless
  // told to send the image all the same (`reinstall`).
  void SetReinstall(bool reinstall) { m_reinstall = reinstall; }
  // Whether a camera answering with `record` would be left alone.
  bool AlreadyOn(const CameraPacket& record) const;
  // Whether a camera that wrote its image has yet to come back (or time out).
  bool FirmwarePending() const { return m_proof.Waiting(); }
  // Settles the cameras whose time is over.
  void ExpireProofs();
  // Runs the loop while a batch runs or a camera has yet to come back, until
  // all have or `limit`; the proof searches on its own meanwhile.
  void AwaitFirmware(std::chrono::milliseconds limit);
  // The operator asked to stop: no further camera starts, those at work go on.
  void StartNoMore() { m_owners.batch.StartNoMore(); }
  // The operator asked to end at once: the uploads still running stop, the
  // proof follows no camera further, and the report tells how each camera
  // not yet settled was left (RolloutReport::OnRunStopped).
  void StopNow();
  // What became of each camera of the last rollout (and its retries).
  const RolloutReport& Report() const { return m_report; }
  // Whether the camera counts as updated: back on another firmware, the expected one when one is set.
  bool UpdatedAsExpected(const CameraRollout& camera) const;
  // Whether the rollout is done with the camera: updated as expected, or already on the expected firmware.
  bool Done(const CameraRollout& camera) const;
  // Where the proof takes the time from: the steady clock, or a test's own.
  void SetClock(std::function<FirmwareProof::Clock::time_point()> now) { m_now = std::move(now); }
  // Whether the proof wants a search now: cameras have yet to come back, and
  // the operator did not stop the searching.
  bool WantsSearch() const { return m_proof.Waiting() && !m_searchStopped; }
  // The operator stopped a scan: the proof searches on its own no more until
  // the next batch (the answers of other scans still count).
  void StopSearching() { m_searchStopped = true; }

  // --- What reaches it ---

  void OnReply(const CameraReply& reply);
  void OnUpdateProgress(const CameraPacket& camera, const UpdateProgressMsg& msg);

  struct Events {
    // Each progress message of a batch camera, with its record from the batch's start.
    Signal<const CameraPacket&, const UpdateProgressMsg&> progress;
    // A camera's proof has settled, with the "UPDATE" column's text for it.
    Signal<const MacBytes&, const std::string&> settled;
  };
  Events events;

 private:
  void Settle(const FirmwareProof::Settled& settled);
  void SettleDisputed(const MacBytes& mac);

  Owners m_owners;
  FirmwareProof m_proof;
  RolloutReport m_report;
  // Who answered for the cameras of the rollout since their batch started.
  AnswerWitness m_witness;
  std::shared_ptr<const FirmwareImage> m_image;  // the last rollout's, for a retry
  RolloutPlan m_plan;
  std::chrono::milliseconds m_returnTime = kDefaultReturnTime;
  std::function<FirmwareProof::Clock::time_point()> m_now = [] { return FirmwareProof::Clock::now(); };
  std::string m_expectedVersion;
  // A camera of the rollout: its MAC address and the address it answered from
  // when its batch started (0.0.0.0: not known). Its outcome is measured there,
  // and shown on that camera's row only, never on a clone's at another address.
  using CameraIdentity = std::pair<MacBytes, Ipv4Octets>;
  // Where each camera of the rollout answered from when its batch started.
  std::map<MacBytes, Ipv4Octets> m_sources;
  bool m_reinstall = false;
  // The UPDATE text of each camera whose proof settled, for its row when a scan lists it anew.
  std::map<CameraIdentity, std::string> m_settledTexts;
  std::optional<MacBytes> m_firstCamera;                // a rollout's first camera, waiting for its proof
  FirmwareProof::Clock::time_point m_batchStartedAt{};  // when the rows' records were read
  bool m_searchStopped = false;
  Connections m_connections;
  std::shared_ptr<int> m_alive = std::make_shared<int>(0);  // queued work finds the rollout gone through this
};

}  // namespace norvane

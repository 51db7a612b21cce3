// What became of each camera of a firmware rollout: its firmware before and
// after, how it ended, when its upload and write ran, and why it failed. The
// command-line tool writes it as JSON; the window exports the same.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "base/Addresses.h"
#include "session/FirmwareProof.h"
#include "update/RolloutPlan.h"
#include "update/UpdateProgress.h"

namespace norvane {

enum class RolloutOutcome {
  kPending,    // at work, waiting to start, or not yet back
  kUpdated,    // came back on another firmware
  kUnchanged,  // came back on the firmware it had
  kNotBack,    // wrote its image, went silent, and did not answer again in time
  kNoRestart,  // wrote its image and went on answering, but did not restart in time
  kFailed,     // its upload or write failed
  kSkipped,    // never started: a failure limit, or the first camera failed
  kDisputed,   // another address answered for it: what came back cannot be believed
  kAlreadyOn,  // it already reported the expected firmware: nothing was sent, and it counts as done
};

// "pending", "updated", "version unchanged", "not back", "not restarted",
// "failed", "skipped", "disputed", "already on version".
std::string_view ToString(RolloutOutcome outcome);

struct CameraRollout {
  using WallClock = std::chrono::system_clock;
  MacBytes mac{};
  std::string address;
  std::string firmwareBefore;
  std::string firmwareAfter;  // as it came back; empty until then
  RolloutOutcome outcome = RolloutOutcome::kPending;
  std::string reason;                    // why it failed or was skipped
  std::vector<Ipv4Octets> answeredFrom;  // a disputed camera: every address that answered for it
  int attempts = 0;                      // batches it was part of
  // Set when the run was ended at once while the camera was at work: whether
  // it had confirmed the whole image (and so may write it and restart on it).
  std::optional<bool> holdsImage;
  std::optional<WallClock::time_point> uploadStarted, uploadEnded, writeEnded;
};

// The "UPDATE" column's text for a camera left alone because it already
// reports the expected firmware: "Already on 2.0.1".
std::string AlreadyOnText(const std::string& firmware);

struct RolloutImage {
  std::string fileName;
  std::uint64_t size = 0;
  std::string sha256Hex;
};

class RolloutReport {
 public:
  // A batch starts with these cameras (their records as listed, and the
  // address each is reached at). Cameras of an earlier batch of the same
  // rollout keep their entries; a camera in it again starts over and counts
  // one more attempt.
  void BeginBatch(const RolloutImage& image, const RolloutPlan& plan,
                  const std::vector<std::pair<CameraPacket, std::string>>& cameras);
  // Forgets every camera: a new rollout.
  void Clear();

  // A progress message of a camera's upload, at `now`.
  void OnProgress(const MacBytes& mac, const UpdateProgressMsg& msg, CameraRollout::WallClock::time_point now);
  // The camera came back (or not): what the proof found.
  void OnProof(const FirmwareProof::Settled& settled);
  // The camera already reported the firmware the rollout brings: it is left alone.
  void OnAlreadyOn(const MacBytes& mac);
  // The run was ended at once: each camera not yet settled is told as it was
  // left. One that had confirmed the whole image stays "pending" and holds
  // it (it may still write it and restart on it); one stopped in its upload
  // "failed", one never started "skipped".
  void OnRunStopped();
  // The cameras OnRunStopped found holding the image, not yet back on it.
  std::vector<MacBytes> HoldingImage() const;

  const std::vector<CameraRollout>& Cameras() const { return m_cameras; }
  const CameraRollout* Find(const MacBytes& mac) const;
  bool Empty() const { return m_cameras.empty(); }
  // The cameras a retry offers, in rollout order: those that failed or were
  // skipped, and those that came back on their old firmware, did not restart
  // or did not come back (each a failure of the update too).
  std::vector<MacBytes> ToRetry() const;
  static bool OffersRetry(RolloutOutcome outcome);
  // Once every camera has settled: "Update: 8 updated, 1 failed, 1 skipped"
  // (its words from ShownPhrases, so in the window's language); else empty.
  std::string Summary() const;

  // The report as JSON: the image, the plan, and one object per camera. Every
  // control and bidi character in its texts (a file name, a reason) is a \u
  // escape, so the file is safe to print.
  void WriteJson(std::ostream& out) const;
  // The room the JSON of a rollout of `cameras` cameras takes at most, as a
  // rule, once all of them have ended: each with a reason of some length and
  // both firmware texts as long as a camera's record lets them be. What a
  // report file reserves before anything is sent.
  static std::size_t ExpectedJsonSize(const RolloutImage& image, const RolloutPlan& plan, std::size_t cameras);

 private:
  CameraRollout* FindMutable(const MacBytes& mac);

  RolloutImage m_image;
  RolloutPlan m_plan;
  std::vector<CameraRollout> m_cameras;
  // Each camera's place in m_cameras: every progress message of a batch of
  // thousands looks its camera up.
  std::map<MacBytes, std::size_t> m_index;
};

}  // namespace norvane

// Whether a camera that wrote a new image came back running it. A camera's
// "Finish" only says that it wrote the image; the searches that follow show
// whether it restarted (as a reboot is seen: by its run time going back, its
// going silent and answering again, or its firmware text changing), and then
// which firmware it reports.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "discovery/CameraPacket.h"
#include "discovery/CameraText.h"
#include "session/RestartWatch.h"

namespace norvane {

enum class ProofOutcome {
  kWaiting,    // not yet back, and its time is not over
  kUpdated,    // back, reporting another firmware than before (or the expected one, sent again)
  kUnchanged,  // back, reporting the firmware it had before
  kNotBack,    // went silent after writing its image and did not answer again within the time given
  kNoRestart,  // went on answering after writing its image, but did not restart within the time given
  kDisputed,   // another address answered with its MAC address: nothing it says can be believed
};

// How long a camera may take to come back after writing its image, unless told otherwise.
inline constexpr std::chrono::seconds kDefaultReturnTime{180};

// The "UPDATE" column's text for an outcome: "Updated to 2.1.0",
// "Finish (version unchanged)", "Not back", "Not restarted", "Disputed:
// 10.0.0.5, 10.0.0.9" (the addresses that answered); empty while waiting.
std::string ProofText(ProofOutcome outcome, const std::string& firmwareAfter,
                      const std::vector<Ipv4Octets>& answeredFrom = {});
// "10.0.0.5, 10.0.0.9".
std::string AddressList(const std::vector<Ipv4Octets>& addresses);

class FirmwareProof {
 public:
  using Clock = std::chrono::steady_clock;

  struct Settled {
    MacBytes mac;
    ProofOutcome outcome;
    std::string firmwareAfter;
    std::vector<Ipv4Octets> answeredFrom;  // for a disputed camera: every address that answered
  };

  // Follows a camera that reported "Finish" at `finishedAt`, when
  // `searchesSent` searches had gone out; `before` is its record from before
  // the update. Following it again starts over.
  void Follow(const CameraPacket& before, long searchesSent, Clock::time_point finishedAt,
              std::chrono::milliseconds returnTime);
  // A search reply, when `searchesSent` searches had gone out; the camera it
  // settles, if any.
  std::optional<Settled> OnReply(const CameraPacket& reply, long searchesSent, Clock::time_point at);
  // The cameras whose time ran out before they came back: "Not back" when
  // they stayed silent, "Not restarted" when they went on answering.
  std::vector<Settled> Expire(Clock::time_point now);
  // Another address than the camera's own answered for it: "Disputed", if its
  // proof still waits.
  std::optional<Settled> Dispute(const MacBytes& mac, std::vector<Ipv4Octets> answeredFrom);

  // The firmware the rollout brings, when one is expected: a camera back on
  // it after a restart is updated even when it had it before (sent it again
  // on purpose); empty: only another firmware than before is.
  void SetExpectedVersion(std::string version) { m_expectedVersion = std::move(version); }

  bool Waiting() const { return m_waiting > 0; }
  ProofOutcome Outcome(const MacBytes& mac) const;
  void Clear() {
    m_cameras.clear();
    m_deadlines.clear();
    m_waiting = 0;
  }

 private:
  struct Camera {
    RestartWatch watch;
    long baseline;  // searches sent at its "Finish"
    Clock::time_point deadline;
    std::string firmwareBefore;
    ProofOutcome outcome = ProofOutcome::kWaiting;
    bool answered = false;  // it answered a search sent after its "Finish"
  };
  // Gives a waiting camera its outcome.
  void Settle(Camera& camera, ProofOutcome outcome);

  std::map<MacBytes, Camera> m_cameras;
  // Every reply of a search asks for the cameras whose time is over: the
  // waiting ones by their deadline, so that asking costs nothing until one is
  // due, and how many wait. An entry whose camera has settled or was followed
  // again since is passed by.
  std::multimap<Clock::time_point, MacBytes> m_deadlines;
  int m_waiting = 0;
  std::string m_expectedVersion;
};

}  // namespace norvane

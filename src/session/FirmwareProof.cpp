#include "session/FirmwareProof.h"

#include <algorithm>

#include "base/DisplayText.h"
#include "discovery/CameraText.h"

namespace norvane {

std::string AddressList(const std::vector<Ipv4Octets>& addresses) {
  std::string text;
  for (const Ipv4Octets& address : addresses) text += (text.empty() ? "" : ", ") + FormatIpAddr(address);
  return text;
}

std::string ProofText(ProofOutcome outcome, const std::string& firmwareAfter,
                      const std::vector<Ipv4Octets>& answeredFrom) {
  switch (outcome) {
    case ProofOutcome::kWaiting: return {};
    case ProofOutcome::kUpdated: return "Updated to " + firmwareAfter;
    case ProofOutcome::kUnchanged: return "Finish (version unchanged)";
    case ProofOutcome::kNotBack: return "Not back";
    case ProofOutcome::kNoRestart: return "Not restarted";
    case ProofOutcome::kDisputed: return answeredFrom.empty() ? "Disputed" : "Disputed: " + AddressList(answeredFrom);
  }
  return {};
}

void FirmwareProof::Follow(const CameraPacket& before, long searchesSent, Clock::time_point finishedAt,
                           std::chrono::milliseconds returnTime) {
  const MacBytes mac = before.Get(fields::macAddr);
  if (const auto followed = m_cameras.find(mac); followed != m_cameras.end()) {
    if (followed->second.outcome == ProofOutcome::kWaiting) --m_waiting;
    m_cameras.erase(followed);
  }
  const Clock::time_point deadline = finishedAt + returnTime;
  m_cameras.emplace(mac, Camera{RestartWatch({before}, finishedAt), searchesSent, deadline, FirmwareText(before)});
  m_deadlines.emplace(deadline, mac);
  ++m_waiting;
}

void FirmwareProof::Settle(Camera& camera, ProofOutcome outcome) {
  if (camera.outcome == ProofOutcome::kWaiting) --m_waiting;
  camera.outcome = outcome;
}

std::optional<FirmwareProof::Settled> FirmwareProof::OnReply(const CameraPacket& reply, long searchesSent,
                                                             Clock::time_point at) {
  const MacBytes mac = reply.Get(fields::macAddr);
  const auto it = m_cameras.find(mac);
  if (it == m_cameras.end() || it->second.outcome != ProofOutcome::kWaiting) return std::nullopt;
  Camera& camera = it->second;
  // A reply from before the restart still shows the old firmware: only one
  // from after it tells.
  camera.watch.OnReply(reply, searchesSent - camera.baseline, at);
  camera.answered = camera.answered || searchesSent > camera.baseline;
  if (!camera.watch.Restarted(mac)) return std::nullopt;
  const std::string after = FirmwareText(reply);
  const bool updated = after != camera.firmwareBefore || (!m_expectedVersion.empty() && after == m_expectedVersion);
  Settle(camera, updated ? ProofOutcome::kUpdated : ProofOutcome::kUnchanged);
  return Settled{mac, camera.outcome, after, {}};
}

std::vector<FirmwareProof::Settled> FirmwareProof::Expire(Clock::time_point now) {
  std::vector<Settled> expired;
  while (!m_deadlines.empty() && m_deadlines.begin()->first <= now) {
    const auto [deadline, mac] = *m_deadlines.begin();
    m_deadlines.erase(m_deadlines.begin());
    const auto it = m_cameras.find(mac);
    if (it == m_cameras.end() || it->second.outcome != ProofOutcome::kWaiting || it->second.deadline != deadline) {
      continue;
    }
    Camera& camera = it->second;
    Settle(camera, camera.answered ? ProofOutcome::kNoRestart : ProofOutcome::kNotBack);
    expired.push_back({mac, camera.outcome, {}, {}});
  }
  // In the order of their MAC addresses, as the cameras are kept.
  std::sort(expired.begin(), expired.end(), [](const Settled& a, const Settled& b) { return a.mac < b.mac; });
  return expired;
}

std::optional<FirmwareProof::Settled> FirmwareProof::Dispute(const MacBytes& mac,
                                                             std::vector<Ipv4Octets> answeredFrom) {
  const auto it = m_cameras.find(mac);
  if (it == m_cameras.end() || it->second.outcome != ProofOutcome::kWaiting) return std::nullopt;
  Settle(it->second, ProofOutcome::kDisputed);
  return Settled{mac, ProofOutcome::kDisputed, {}, std::move(answeredFrom)};
}

ProofOutcome FirmwareProof::Outcome(const MacBytes& mac) const {
  const auto it = m_cameras.find(mac);
  // An address that was never followed reads as waiting here, though Waiting does not count it.
  return it == m_cameras.end() ? ProofOutcome::kWaiting : it->second.outcome;
}

}  // namespace norvane

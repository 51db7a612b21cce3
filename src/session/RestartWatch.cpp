#include "session/RestartWatch.h"

namespace norvane {

RestartWatch::RestartWatch(const std::vector<CameraPacket>& before, Clock::time_point sentAt) : m_sentAt(sentAt) {
  for (const CameraPacket& record : before) {
    // A 231-byte reply carries no run time, and its zero-filled record reads 0;
    // the record keeps no length, so 0 is taken for "none reported". A camera
    // up for only a few seconds cannot be told from a restarted one by its run
    // time either. Both are judged by silence instead, which shows any restart.
    Camera camera;
    camera.byRunTime = record.Get(fields::runTime) > kRunTimeSlack;
    m_cameras[record.Get(fields::macAddr)] = camera;
  }
}

void RestartWatch::OnReply(const CameraPacket& reply, long searchesSent, Clock::time_point at) {
  const auto it = m_cameras.find(reply.Get(fields::macAddr));
  if (it == m_cameras.end() || searchesSent <= 0) return;
  Camera& camera = it->second;
  if (camera.byRunTime) {
    // Restarted after the command, its run time is at most the time since it
    // was sent; one that went on running reports at least what it had before
    // (more than the slack) plus that time.
    const auto since = std::chrono::duration_cast<std::chrono::seconds>(at - m_sentAt).count();
    if (reply.Get(fields::runTime) <= static_cast<std::uint32_t>(since) + kRunTimeSlack) camera.restarted = true;
    return;
  }
  // This reply answers at best the latest search; those between it and the
  // camera's previous reply went unanswered.
  const long unanswered = searchesSent - 1 - camera.lastAnswered;
  if (unanswered >= kSilentSearches) camera.restarted = true;
  camera.lastAnswered = searchesSent;
}

bool RestartWatch::Restarted(const MacBytes& mac) const {
  const auto it = m_cameras.find(mac);
  return it != m_cameras.end() && it->second.restarted;
}

}  // namespace norvane

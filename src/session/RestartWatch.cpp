#include "session/RestartWatch.h"

#include "discovery/CameraText.h"

namespace norvane {

RestartWatch::RestartWatch(const std::vector<CameraPacket>& before, Clock::time_point sentAt) : m_sentAt(sentAt) {
  for (const CameraPacket& record : before) {
    Camera camera;
    if (const std::uint32_t runTime = record.Get(fields::runTime); runTime != 0) {
      camera.upBeforeCommand = runTime;
      camera.reportsRunTime = true;
    }
    camera.firmwareBefore = FirmwareText(record);
    m_cameras[record.Get(fields::macAddr)] = camera;
  }
}

void RestartWatch::OnReply(const CameraPacket& reply, long searchesSent, Clock::time_point at) {
  const auto it = m_cameras.find(reply.Get(fields::macAddr));
  if (it == m_cameras.end() || searchesSent <= 0) return;
  Camera& camera = it->second;
  // This reply answers at best the latest search; those between it and the
  // camera's previous reply went unanswered.
  const long unanswered = searchesSent - 1 - camera.lastAnswered;
  camera.lastAnswered = searchesSent;
  if (camera.restarted) return;

  // Another firmware text: only a restart brings another image into use.
  if (FirmwareText(reply) != camera.firmwareBefore) {
    camera.restarted = true;
    return;
  }

  const std::uint32_t runTime = reply.Get(fields::runTime);
  camera.reportsRunTime = camera.reportsRunTime || runTime != 0;
  // Whole seconds since the command, counted down: a camera that went on
  // running is never taken for one whose run time went back.
  const long long since = std::chrono::duration_cast<std::chrono::seconds>(at - m_sentAt).count();
  std::optional<long long> upBefore;  // by this reply: booted this long before the command
  if (camera.reportsRunTime) upBefore = static_cast<long long>(runTime) - since;
  // Up since before the command, by more than the slack: not restarted, whatever else.
  const bool upAllAlong = upBefore && *upBefore > static_cast<long long>(kRunTimeSlack);
  if (upBefore && !camera.upBeforeCommand) camera.upBeforeCommand = upBefore;

  // The run time went back: booted after the command, and later than the
  // camera had booted by its first report, both by more than the slack.
  if (upBefore && !upAllAlong && *camera.upBeforeCommand - *upBefore > static_cast<long long>(kRunTimeSlack)) {
    camera.restarted = true;
    return;
  }
  // A gap in its answers, and then an answer again: unless its run time says
  // it was up all along (a network that lost a few replies).
  if (unanswered >= kSilentSearches && !upAllAlong) camera.restarted = true;
}

bool RestartWatch::Restarted(const MacBytes& mac) const {
  const auto it = m_cameras.find(mac);
  return it != m_cameras.end() && it->second.restarted;
}

}  // namespace norvane

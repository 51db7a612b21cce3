// The audit trail of a camera session: follows the session's events and
// appends one record per camera for every command's outcome (as the window's
// marks or a script's verification judged it) and every camera an update
// batch settled. The window, norvane-cli and the watch each own one with
// their session, so they record the same things by the same rule, and none
// of them writes a record itself. The record is written as the outcome is
// judged, before any front end shows it.
#pragma once

#include <map>
#include <string>

#include "base/Signal.h"
#include "inventory/AuditLog.h"
#include "session/CameraSession.h"

namespace norvane {

class AuditRecorder {
 public:
  AuditRecorder(CameraSession& session, AuditLog log);
  AuditRecorder(const AuditRecorder&) = delete;
  AuditRecorder& operator=(const AuditRecorder&) = delete;

  const AuditLog& Log() const { return m_log; }

  // A record could not be written (the command's outcome stands all the same).
  Signal<const Error&> failed;

 private:
  void OnJudged(const SentCommand& sent, std::size_t index, const CameraOutcome& outcome);
  void OnUpdateProgress(const CameraPacket& camera);
  void OnUpdated(const MacBytes& mac, const std::string& text);
  void Append(AuditRecord record);
  // The listed row of `mac` that answered last from one of `from` (any of its rows otherwise).
  const CameraRow* RowOf(const MacBytes& mac, const std::vector<Ipv4Octets>& from) const;

  CameraSession& m_session;
  AuditLog m_log;
  // Each camera of the running update batch as it was when its update began.
  std::map<MacBytes, std::map<std::string, std::string>> m_beforeUpdate;
  Connections m_connections;
};

}  // namespace norvane

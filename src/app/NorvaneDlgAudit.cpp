// The window's audit trail: the session's recorder appends a record for each
// change made to a camera, on this thread as the outcome is judged, before the
// table and the status line show it. A log that cannot be opened or written is
// told in the status line; the commands still run and show their outcome.
#include "NorvaneVersion.h"
#include "app/NorvaneDlg.h"

namespace norvane {

void CNorvaneDlg::UseAudit(const std::string& path, AuditActor actor) {
  m_auditFailed = {};
  m_audit.reset();
  m_auditProblem.clear();
  if (path.empty() || m_destroyed) return;
  Result<AuditLog> log = AuditLog::Open(path, std::move(actor), NORVANE_VERSION);
  if (!log) {
    m_auditProblem = log.GetError().Message() + "; no audit record is written";
    RequestStatusLine();
    return;
  }
  m_audit = std::make_unique<AuditRecorder>(m_session, std::move(*log));
  m_auditFailed = m_audit->failed.Connect([this](const Error& error) {
    m_auditProblem = error.Message();
    RequestStatusLine();
  });
}

}  // namespace norvane

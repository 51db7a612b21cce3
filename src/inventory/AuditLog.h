// The audit log: one JSON line per change made to a camera, appended and
// never rewritten. Each line names the SHA-256 of the line before it, so a
// line changed or removed later breaks the chain at the line after it.
//
// Writers in several processes (the window and norvane-cli at once) take an
// exclusive lock on the file around reading the last line and appending, and
// write each line with one write() on a descriptor opened for appending, so
// lines never interleave and each one chains to the one really before it. A
// last line torn by a crash (no line end) is moved to a side file, PATH.torn,
// when the log is next opened or written, and the chain goes on with a record
// that says so.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/Result.h"
#include "inventory/AuditRecord.h"
#include "net/UniqueFd.h"

namespace norvane {

// The log beside the inventory at `inventoryPath`: "audit.jsonl" in its folder.
std::string DefaultAuditPath(const std::string& inventoryPath);
// This process's user, uid and host, coming through `via`; from norvane-cli
// run by Ansible ($NORVANE_ANSIBLE_TASK set), via "ansible" and that task.
AuditActor ProcessActor(const std::string& via);

class AuditLog {
 public:
  // Opens `path` for appending (made, with its folder, when missing) and
  // repairs a torn last line. `version`: the program's, written in each record.
  static Result<AuditLog> Open(const std::string& path, AuditActor actor, std::string version);

  // Fills in the time, this run's id and sequence number, the actor, the
  // version and the hash of the line before, and appends the record as one
  // line. An error when it could not be written whole.
  Status Append(AuditRecord record);
  // Also writes each appended line to standard error: on from the start
  // under systemd ($JOURNAL_STREAM set), whose journal then gets it.
  void AlsoToStderr(bool on) { m_stderr = on; }

  const std::string& Path() const { return m_path; }
  const std::string& RunId() const { return m_runId; }

 private:
  AuditLog(std::string path, UniqueFd fd, AuditActor actor, std::string version);
  // Under the lock: moves a torn last line to the side file and appends the
  // record that says so. The hash of the last whole line (the chain's start
  // for an empty log) in `lastHash`.
  Status RepairTail(std::string& lastHash);
  Status WriteLine(AuditRecord& record, const std::string& prevHash);

  std::string m_path;
  UniqueFd m_fd;
  AuditActor m_actor;
  std::string m_version;
  std::string m_runId;
  std::int64_t m_seq = 0;
  bool m_stderr = false;
};

// Every record of the log, oldest first; lines that are no record are left out.
Result<std::vector<AuditRecord>> ReadAuditLog(const std::string& path);

// Whether every line chains to the one before it. An error naming the first
// line (counted from 1) that does not: one that is no record, or whose
// prev_sha256 is not the hash of the line before it. How many lines otherwise.
Result<std::size_t> VerifyAuditLog(const std::string& path);

}  // namespace norvane

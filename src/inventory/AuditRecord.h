// One entry of the audit trail: who changed which camera, when, what was
// asked, what the camera showed before and after, and what came of it. Each
// is one JSON line of the audit log (docs/schema/audit-record.schema.json),
// chained to the line before it by that line's SHA-256.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvane {

// Who gave the command: the account and host of the process, the front end
// it came through ("window", "cli", "ansible", "watch") and, from Ansible, the
// task's name.
struct AuditActor {
  std::string user;
  std::int64_t uid = -1;
  std::string host, via, task;
};

// An update's image or an addressing plan's file, by name, size and hash.
struct AuditFile {
  std::string name;
  std::int64_t size = -1;  // not known: -1
  std::string sha256;
};

struct AuditRecord {
  std::string ts;     // "2027-01-04T16:10:44.123Z" (UTC)
  std::string runId;  // one per process run
  std::int64_t seq = 0;
  AuditActor actor;
  std::string action;                           // "set-ip", "dhcp", "reboot", "update", "apply", "audit-repair"...
  std::string mac, address, interface;          // the target
  std::map<std::string, std::string> settings;  // what was asked
  std::optional<AuditFile> image, plan;
  // Each setting as the camera reported it before the command and after it.
  std::map<std::string, std::string> before, after;
  std::string outcome, reason;  // "verified", "not verified", "disputed"...; why, or empty
  std::vector<std::string> answeredFrom;
  std::string version;
  std::string prevSha256;
};

// The record as one line of JSON, without its line end.
std::string AuditLine(const AuditRecord& record);
// A line as AuditLine writes it; nothing when it is not one.
std::optional<AuditRecord> ParseAuditLine(std::string_view line);

// The lower-case hex SHA-256 of `bytes`.
std::string Sha256Hex(std::string_view bytes);
// The first line's prev_sha256: 64 zeros.
const std::string& AuditChainStart();

// "2027-01-04T16:10:44.123Z", now.
std::string AuditTimestampNow();

}  // namespace norvane

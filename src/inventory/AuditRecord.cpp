/*
 * Turns an audit record into one line of JSON and back, and supplies the hash, the chain start and
 * the timestamp that go with it. Keys come out in the order they are set, so the same record
 * always gives the same text; the log relies on this when it hashes a record it has just written.
 * Reading is lenient about single fields: one that is missing or of the wrong type keeps its
 * default. A line is turned down only when it nests too deeply, is not a JSON object or has no
 * textual prev_sha256.
 */
#include "inventory/AuditRecord.h"

#include <openssl/evp.h>

#include <chrono>
#include <ctime>
#include <nlohmann/json.hpp>

#include "base/JsonDepth.h"
#include "base/JsonText.h"
#include "base/MachineJson.h"

namespace norvane {

namespace {

using Json = nlohmann::ordered_json;

// Empty text becomes null, which Text reads back as empty, so the round trip loses nothing.
Json TextOrNull(const std::string& text) { return text.empty() ? Json() : Json(text); }

Json FileJson(const AuditFile& file, std::string_view nameKey) {
  Json json;
  json[std::string(nameKey)] = file.name;
  // An unknown size is left out of the line, and FileOf then leaves it at -1 when reading.
  if (file.size >= 0) json["size"] = file.size;
  json["sha256"] = file.sha256;
  return json;
}

std::string Text(const nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::map<std::string, std::string> TextMap(const nlohmann::json& object, const char* key) {
  std::map<std::string, std::string> map;
  const auto found = object.find(key);
  if (found == object.end() || !found->is_object()) return map;
  // A value that is not text is kept in its JSON form, so the number 24 becomes "24" and true
  // becomes "true".
  for (const auto& [name, value] : found->items())
    map[name] = value.is_string() ? value.get<std::string>() : value.dump();
  return map;
}

std::optional<AuditFile> FileOf(const nlohmann::json& request, const char* key, const char* nameKey) {
  const auto found = request.find(key);
  if (found == request.end() || !found->is_object()) return std::nullopt;
  AuditFile file;
  file.name = Text(*found, nameKey);
  file.sha256 = Text(*found, "sha256");
  if (const auto size = found->find("size"); size != found->end() && size->is_number_integer()) {
    file.size = size->get<std::int64_t>();
  }
  return file;
}

}  // namespace

std::string AuditLine(const AuditRecord& record) {
  Json json;
  json[kJsonSchemaKey] = kJsonSchemaVersion;
  json["ts"] = record.ts;
  json["run_id"] = record.runId;
  json["seq"] = record.seq;
  Json actor{
      {"user", record.actor.user}, {"uid", record.actor.uid}, {"host", record.actor.host}, {"via", record.actor.via}};
  // Left out altogether, not written as null, when there is no task.
  if (!record.actor.task.empty()) actor["ansible_task"] = record.actor.task;
  json["actor"] = std::move(actor);
  json["action"] = record.action;
  json["target"] = {{"mac", TextOrNull(record.mac)},
                    {"address", TextOrNull(record.address)},
                    {"interface", TextOrNull(record.interface)}};
  // Starting from an empty object makes settings appear as {} when nothing was asked; before and
  // after are set up the same way.
  Json request{{"settings", Json::object()}};
  for (const auto& [name, value] : record.settings) request["settings"][name] = value;
  if (record.image) request["image"] = FileJson(*record.image, "name");
  if (record.plan) request["plan"] = FileJson(*record.plan, "file");
  json["request"] = std::move(request);
  json["before"] = Json::object();
  for (const auto& [name, value] : record.before) json["before"][name] = value;
  json["after"] = Json::object();
  for (const auto& [name, value] : record.after) json["after"][name] = value;
  json["outcome"] = record.outcome;
  json["reason"] = TextOrNull(record.reason);
  json["answered_from"] = record.answeredFrom;
  json["version"] = record.version;
  json["prev_sha256"] = record.prevSha256;
  // One line: DumpJson without indentation escapes whatever a camera said.
  return DumpJson(json, -1);
}

std::optional<AuditRecord> ParseAuditLine(std::string_view line) {
  // Has to come before the parser, so that a deeply nested line is refused without being built up
  // in memory.
  if (!JsonNestsWithin(line)) return std::nullopt;
  // The last argument turns exceptions off; broken JSON gives a discarded value, which the next
  // test catches.
  const nlohmann::json json = nlohmann::json::parse(line, nullptr, false);
  if (json.is_discarded() || !json.is_object() || !json.contains("prev_sha256") || !json["prev_sha256"].is_string()) {
    return std::nullopt;
  }
  AuditRecord record;
  record.ts = Text(json, "ts");
  record.runId = Text(json, "run_id");
  // Only a whole number counts: "3" as text or 3.0 leaves seq at 0.
  if (const auto seq = json.find("seq"); seq != json.end() && seq->is_number_integer()) {
    record.seq = seq->get<std::int64_t>();
  }
  if (const auto actor = json.find("actor"); actor != json.end() && actor->is_object()) {
    record.actor.user = Text(*actor, "user");
    record.actor.host = Text(*actor, "host");
    record.actor.via = Text(*actor, "via");
    record.actor.task = Text(*actor, "ansible_task");
    if (const auto uid = actor->find("uid"); uid != actor->end() && uid->is_number_integer()) {
      record.actor.uid = uid->get<std::int64_t>();
    }
  }
  record.action = Text(json, "action");
  if (const auto target = json.find("target"); target != json.end() && target->is_object()) {
    record.mac = Text(*target, "mac");
    record.address = Text(*target, "address");
    record.interface = Text(*target, "interface");
  }
  if (const auto request = json.find("request"); request != json.end() && request->is_object()) {
    record.settings = TextMap(*request, "settings");
    record.image = FileOf(*request, "image", "name");
    record.plan = FileOf(*request, "plan", "file");
  }
  record.before = TextMap(json, "before");
  record.after = TextMap(json, "after");
  record.outcome = Text(json, "outcome");
  record.reason = Text(json, "reason");
  if (const auto from = json.find("answered_from"); from != json.end() && from->is_array()) {
    for (const auto& address : *from) {
      // Entries that are not text are skipped without rejecting the line.
      if (address.is_string()) record.answeredFrom.push_back(address.get<std::string>());
    }
  }
  record.version = Text(json, "version");
  record.prevSha256 = Text(json, "prev_sha256");
  return record;
}

std::string Sha256Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // SHA-256 sets length to 32, so the result has 64 digits, as many as AuditChainStart gives.
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * length);
  for (unsigned int i = 0; i < length; ++i) {
    // The high half goes first: a byte of 0x4f adds "4" and then "f".
    hex += kDigits[digest[i] >> 4];
    hex += kDigits[digest[i] & 0xF];
  }
  return hex;
}

const std::string& AuditChainStart() {
  // Static, so the reference handed out stays valid for the rest of the run.
  static const std::string start(64, '0');
  return start;
}

std::string AuditTimestampNow() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // Taken from the same reading of the clock as the seconds, so the two parts belong together. A
  // count of 5000123 ms leaves 123.
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[96];
  // tm_year counts from 1900 and tm_mon from 0, so 127 and 0 print as 2027-01.
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
  return text;
}

}  // namespace norvane

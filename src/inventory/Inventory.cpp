/*
 * Keeps the history of scans and commands in an SQLite file and answers questions about it. Open
 * checks the file and brings its schema up to date before it hands out an Inventory; the other
 * methods run on that one connection. RecordScan writes only differences: a camera's current
 * values sit in its row, older values in the changes table, and its sightings in presence as runs
 * of scans. A run with last_scan 0 is still open, meaning the latest scan saw the camera; the
 * camera queries, the comparison and the pruning rest on that.
 */
#include "inventory/Inventory.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "discovery/CameraListing.h"
#include "discovery/CameraText.h"

namespace norvane {

namespace {

// The schema, one step per version; a file of version N runs the steps after N.
constexpr const char* kMigrations[] = {
    // 1: cameras by MAC address and source, scans and who each saw, the
    // history of changes and of commands.
    "CREATE TABLE cameras(id INTEGER PRIMARY KEY, mac TEXT NOT NULL, source TEXT NOT NULL, interface TEXT NOT NULL,"
    " first_seen INTEGER NOT NULL, last_seen INTEGER NOT NULL, UNIQUE(mac, source));"
    "CREATE TABLE camera_values(camera_id INTEGER NOT NULL REFERENCES cameras(id) ON DELETE CASCADE,"
    " field TEXT NOT NULL, value TEXT NOT NULL, PRIMARY KEY(camera_id, field)) WITHOUT ROWID;"
    "CREATE TABLE scans(id INTEGER PRIMARY KEY, at INTEGER NOT NULL, cameras INTEGER NOT NULL,"
    " duration_ms INTEGER NOT NULL);"
    "CREATE TABLE sightings(scan_id INTEGER NOT NULL REFERENCES scans(id) ON DELETE CASCADE,"
    " camera_id INTEGER NOT NULL REFERENCES cameras(id) ON DELETE CASCADE,"
    " PRIMARY KEY(scan_id, camera_id)) WITHOUT ROWID;"
    "CREATE INDEX sightings_by_camera ON sightings(camera_id);"
    "CREATE TABLE changes(id INTEGER PRIMARY KEY, camera_id INTEGER NOT NULL REFERENCES cameras(id) ON DELETE CASCADE,"
    " scan_id INTEGER NOT NULL, at INTEGER NOT NULL, field TEXT NOT NULL, before TEXT NOT NULL, after TEXT NOT NULL);"
    "CREATE INDEX changes_by_camera ON changes(camera_id);"
    "CREATE INDEX changes_by_scan ON changes(scan_id);"
    "CREATE TABLE commands(id INTEGER PRIMARY KEY, at INTEGER NOT NULL, mac TEXT NOT NULL, command TEXT NOT NULL,"
    " detail TEXT NOT NULL, outcome TEXT NOT NULL, reason TEXT NOT NULL);"
    "CREATE INDEX commands_by_mac ON commands(mac);",
    // 2: a camera's settings as one JSON object in its row, and who a scan
    // saw as runs of consecutive scans per camera (first_scan, last_scan; 0
    // while the latest scan saw it), not a row per camera and scan: a scan of
    // a fleet that changed nothing writes next to nothing. A camera's
    // last_seen is kept for a closed run only; an open one was seen by the latest scan.
    "ALTER TABLE cameras ADD COLUMN record TEXT NOT NULL DEFAULT '{}';"
    "UPDATE cameras SET record = coalesce((SELECT json_group_object(field, value) FROM camera_values"
    " WHERE camera_values.camera_id = cameras.id), '{}');"
    "DROP TABLE camera_values;"
    "CREATE TABLE presence(camera_id INTEGER NOT NULL REFERENCES cameras(id) ON DELETE CASCADE,"
    " first_scan INTEGER NOT NULL, last_scan INTEGER NOT NULL);"
    "CREATE INDEX presence_by_camera ON presence(camera_id, last_scan);"
    "CREATE INDEX presence_by_last_scan ON presence(last_scan);"
    "INSERT INTO presence(camera_id, first_scan, last_scan)"
    " SELECT camera_id, min(scan_id), max(scan_id) FROM ("
    "  SELECT sightings.camera_id, sightings.scan_id,"
    "   ordered.n - row_number() OVER (PARTITION BY sightings.camera_id ORDER BY sightings.scan_id) AS run"
    "  FROM sightings JOIN (SELECT id, row_number() OVER (ORDER BY id) AS n FROM scans) AS ordered"
    "  ON ordered.id = sightings.scan_id)"
    " GROUP BY camera_id, run;"
    // A run the latest scan saw stays open (last_scan 0): a camera seen scan
    // after scan costs no write at all.
    "UPDATE presence SET last_scan = 0 WHERE last_scan = (SELECT max(id) FROM scans);"
    "DROP TABLE sightings;",
};
// Adding a step raises the version by itself; the two steps here make version 2. A file stores how
// many steps it has run, so existing steps must keep their places.
constexpr int kSchemaVersion = static_cast<int>(std::size(kMigrations));

Error InventoryError(const std::string& path, const std::string& reason) {
  return Error{ErrorCode::kInventory, "The inventory " + path + " cannot be used", 0, reason};
}

Error WithPath(const std::string& path, const Error& error) {
  Error named = InventoryError(path, error.context.empty() ? error.text : error.context);
  named.systemError = error.systemError;  // "disk I/O error" alone would not say that the disk is full
  return named;
}

// A camera's values as the JSON object its row keeps, and back.
// Written by hand: a scan encodes every camera's values, and a JSON library's
// document would cost more than the rest of the write.
void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  out += '"';
}

// The map yields its fields in sorted order, so equal values give equal text and RecordScan can
// compare records as strings. The fields a=1 and b=2 give {"a":"1","b":"2"}; no fields give {}.
std::string EncodeValues(const std::map<std::string, std::string>& values) {
  std::string out = "{";
  for (const auto& [field, value] : values) {
    if (out.size() > 1) out += ',';
    AppendJsonString(out, field);
    out += ':';
    AppendJsonString(out, value);
  }
  return out + "}";
}

std::map<std::string, std::string> DecodeValues(const std::string& text) {
  std::map<std::string, std::string> values;
  // With exceptions turned off, text that does not parse gives a discarded value, which is no
  // object. A bad record then reads as a camera without values instead of ending the whole query.
  const nlohmann::json object = nlohmann::json::parse(text, nullptr, false);
  if (!object.is_object()) return values;
  for (const auto& [field, value] : object.items()) {
    values[field] = value.is_string() ? value.get<std::string>() : value.dump();
  }
  return values;
}

// The columns every camera query reads, in this order.
#define NORVANE_LAST_SEEN                                                                                     \
  "CASE WHEN EXISTS(SELECT 1 FROM presence AS open WHERE open.camera_id = cameras.id AND open.last_scan = 0)" \
  " THEN (SELECT at FROM scans ORDER BY id DESC LIMIT 1) ELSE cameras.last_seen END"
// CameraOf reads these by position, 0 to 5, and the shorter list below puts a constant 0 in the
// last place to keep the numbering. A column added here would shift `record` and whatever follows
// it in the queries.
constexpr const char* kInventoryColumns = "cameras.id, mac, source, interface, first_seen, " NORVANE_LAST_SEEN;
// The same without the time last seen, which costs two lookups a camera.
constexpr const char* kInventoryColumnsWithoutLastSeen = "cameras.id, mac, source, interface, first_seen, 0";
// Whether a presence row covers scan ?1.
constexpr const char* kCoversScan = "first_scan <= ?1 AND (last_scan >= ?1 OR last_scan = 0)";

InventoryCamera CameraOf(const SqliteStatement& row, bool withValues) {
  InventoryCamera camera;
  camera.mac = row.Text(1);
  camera.source = row.Text(2);
  camera.interface = row.Text(3);
  camera.firstSeen = row.Int(4);
  camera.lastSeen = row.Int(5);
  if (withValues) camera.values = DecodeValues(row.Text(6));  // a query with ", record" after the columns
  return camera;
}

}  // namespace

InventoryTime InventoryNow() { return static_cast<InventoryTime>(std::time(nullptr)); }

std::string InventoryTimeText(InventoryTime time) {
  const std::time_t t = static_cast<std::time_t>(time);
  std::tm utc{};
  gmtime_r(&t, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// Reads a span back from `now` or a UTC date or time; nullopt for anything else. With -7d the
// amount is 7 and the unit 86400, so the result is now - 604800.
std::optional<InventoryTime> ParseInventoryTime(const std::string& text, InventoryTime now) {
  if (text.size() >= 3 && text[0] == '-') {
    char* end = nullptr;
    const long long amount = std::strtoll(text.c_str() + 1, &end, 10);
    // Needs a number and then exactly one more character: -5 and -5dd are refused, and so is --5d,
    // whose amount reads as -5. end[0] is tested before end[1], which could otherwise lie past the
    // terminator.
    if (end == text.c_str() + 1 || amount < 0 || end[0] == '\0' || end[1] != '\0') return std::nullopt;
    const long long unit = end[0] == 's' ? 1 : end[0] == 'm' ? 60 : end[0] == 'h' ? 3600 : end[0] == 'd' ? 86400 : 0;
    // Dividing the limit of 100 years by the unit, instead of multiplying the amount, keeps the
    // test itself from overflowing; days may go up to 36500. A number too big for strtoll comes
    // back as the largest value and is refused here too.
    if (unit == 0 || amount > 100LL * 365 * 86400 / unit) return std::nullopt;
    return now - amount * unit;
  }
  std::tm utc{};
  // A text of 10 characters is tried as a date alone and means midnight UTC; other lengths need
  // the full form that InventoryTimeText writes.
  const char* end = strptime(text.c_str(), text.size() == 10 ? "%Y-%m-%d" : "%Y-%m-%dT%H:%M:%SZ", &utc);
  if (end == nullptr || *end != '\0') return std::nullopt;
  return static_cast<InventoryTime>(timegm(&utc));
}

SeenCamera SeenOf(const CameraRow& row) {
  SeenCamera seen;
  seen.mac = FormatMacUpper(row.packet.Get(fields::macAddr));
  seen.source = FormatIpAddr(CurrentOrigin(row).source);
  seen.interface = CurrentOrigin(row).interfaceName;
  for (auto& [key, value] : ListingTexts(row)) {
    // These four stay out of the values, so a difference in them alone neither rewrites a camera's
    // record nor enters the change history.
    if (key != "mac" && key != "fw_ver" && key != "run_time_s" && key != "seen_via") seen.values[key] = value;
  }
  return seen;
}

std::string DefaultInventoryPath() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data != nullptr && data[0] == '/') return std::string(data) + "/norvane/inventory.sqlite";
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr && home[0] != '\0' ? home : ".") + "/.local/share/norvane/inventory.sqlite";
}

// Makes the folder when needed, checks the file, then applies the settings and the missing schema
// steps. The checks come first because switching to WAL and migrating write to the file, and a
// foreign, damaged or newer one must be refused before that.
Result<Inventory> Inventory::Open(const std::string& path, int busyMs) {
  // The folder is the user's own: made private when it is new.
  if (const std::filesystem::path folder = std::filesystem::path(path).parent_path(); !folder.empty()) {
    std::error_code error;
    if (!std::filesystem::exists(folder, error)) {
      std::filesystem::create_directories(folder, error);
      if (error) return InventoryError(path, "its folder cannot be made: " + error.message());
      ::chmod(folder.c_str(), 0700);
    }
  }
  Result<SqliteDatabase> db = SqliteDatabase::Open(path, true, busyMs);
  if (!db) return WithPath(path, db.GetError());
  // A file that is not SQLite fails here, before anything is written to it.
  const Result<std::string> check = db->QueryText("PRAGMA quick_check");
  if (!check) return WithPath(path, check.GetError());
  if (*check != "ok") return InventoryError(path, "it is damaged (" + *check + ")");
  const Result<std::int64_t> version = db->QueryInt("PRAGMA user_version");
  if (!version) return WithPath(path, version.GetError());
  if (*version > kSchemaVersion) {
    return InventoryError(path, "it was written by a newer Norvane (schema " + std::to_string(*version) +
                                    ", this one reads up to " + std::to_string(kSchemaVersion) + ")");
  }
  if (*version > 0) {
    // Ours only when the tables are: another program's database is left alone.
    const Result<std::int64_t> tables = db->QueryInt(
        "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'cameras'");
    if (!tables) return WithPath(path, tables.GetError());
    if (*tables == 0) return InventoryError(path, "it is another program's database");
  } else {
    // Version 0 in an empty file is a new inventory, and every step will run. Version 0 with
    // tables in it cannot be ours, since each step commits its tables together with a version
    // above 0.
    const Result<std::int64_t> objects = db->QueryInt("SELECT count(*) FROM sqlite_master");
    if (!objects) return WithPath(path, objects.GetError());
    if (*objects > 0) return InventoryError(path, "it is another program's database");
  }
  // Both settings must be made outside a transaction: SQLite cannot switch to WAL inside one and
  // ignores foreign_keys there. foreign_keys holds for one connection only, so it is set at each
  // opening; without it PruneBefore would leave the changes and runs of deleted cameras behind.
  if (const Status wal = db->Exec("PRAGMA journal_mode = WAL"); !wal) return WithPath(path, wal.GetError());
  if (const Status keys = db->Exec("PRAGMA foreign_keys = ON"); !keys) return WithPath(path, keys.GetError());
  // Each step commits together with its version number, so an interrupted upgrade goes on at the
  // first step not done. A file of version 1 starts at index 1, the step to version 2, and then
  // has user_version 2.
  for (int step = static_cast<int>(*version); step < kSchemaVersion; ++step) {
    SqliteTransaction migration(*db);
    if (!migration.Begun()) return WithPath(path, migration.Begun().GetError());
    if (const Status done = db->Exec(kMigrations[step]); !done) return WithPath(path, done.GetError());
    const std::string bump = "PRAGMA user_version = " + std::to_string(step + 1);
    if (const Status bumped = db->Exec(bump.c_str()); !bumped) return WithPath(path, bumped.GetError());
    if (const Status committed = migration.Commit(); !committed) return WithPath(path, committed.GetError());
  }
  return Inventory(std::move(*db), path);
}

// Records one whole scan in a single transaction and returns its id. It loads what is known,
// stores the new and changed cameras, closes the runs of those missed and opens runs for those
// that arrived. Any failure returns before the commit, so a scan is not kept in part.
Result<std::int64_t> Inventory::RecordScan(const std::vector<SeenCamera>& cameras, InventoryTime at,
                                           std::int64_t durationMs) {
  SqliteTransaction transaction(m_db);
  if (!transaction.Begun()) return WithPath(m_path, transaction.Begun().GetError());
  auto fail = [this](const Error& error) { return WithPath(m_path, error); };
  // Read before the new scan is inserted, because the runs of the cameras now missed end at this
  // scan. It is 0 for the first scan, when no run is open.
  const Result<std::int64_t> previous = m_db.QueryInt("SELECT coalesce(max(id), 0) FROM scans");
  if (!previous) return fail(previous.GetError());
  Result<SqliteStatement> addScan = m_db.Prepare("INSERT INTO scans(at, cameras, duration_ms) VALUES(?, ?, ?)");
  if (!addScan) return fail(addScan.GetError());
  addScan->Bind(1, at).Bind(2, static_cast<std::int64_t>(cameras.size())).Bind(3, durationMs);
  if (const Status added = addScan->Run(); !added) return fail(added.GetError());
  // Must come before the inserts into cameras and changes, which would replace the row id this
  // returns.
  const Result<std::int64_t> scan = m_db.QueryInt("SELECT last_insert_rowid()");
  if (!scan) return fail(scan.GetError());

  // Every known camera at once, and whether the scan before saw it: most of a
  // scan changes nothing, and is then only compared here.
  struct Known {
    std::int64_t id;
    std::string interface, record;
    bool inPrevious;
  };
  std::unordered_map<std::string, Known> known;
  {
    Result<SqliteStatement> read = m_db.Prepare(
        "SELECT id, mac, source, interface, record,"
        " EXISTS(SELECT 1 FROM presence WHERE camera_id = cameras.id AND last_scan = 0) FROM cameras");
    if (!read) return fail(read.GetError());
    for (;;) {
      const Result<bool> row = read->Step();
      if (!row) return fail(row.GetError());
      if (!*row) break;
      // An open run means the previous scan saw the camera, since recording a scan closes the runs
      // of the cameras it missed.
      known.emplace(read->Text(1) + "|" + read->Text(2),
                    Known{read->Int(0), read->Text(3), read->Text(4), read->Int(5) != 0});
    }
  }
  Result<SqliteStatement> addCamera = m_db.Prepare(
      "INSERT INTO cameras(mac, source, interface, first_seen, last_seen, record) VALUES(?, ?, ?, ?, ?, ?)"
      " RETURNING id");
  Result<SqliteStatement> update = m_db.Prepare("UPDATE cameras SET interface = ?, record = ? WHERE id = ?");
  Result<SqliteStatement> addChange = m_db.Prepare(
      "INSERT INTO changes(camera_id, scan_id, at, field, before, after) VALUES(?, ?, ?, ?, ?, ?)");
  for (const auto* statement : {&addCamera, &update, &addChange}) {
    if (!*statement) return fail(statement->GetError());
  }
  std::unordered_set<std::int64_t> seen;
  std::vector<std::int64_t> arrived;  // seen now, not in the scan before
  for (const SeenCamera& camera : cameras) {
    const std::string record = EncodeValues(camera.values);
    std::int64_t id = 0;
    bool inPrevious = false;
    if (const auto found = known.find(camera.mac + "|" + camera.source); found != known.end()) {
      id = found->second.id;
      inPrevious = found->second.inPrevious;
      // Equal text settles a camera without decoding. Different text alone is not yet a change:
      // the loop compares field by field, so a record that only has another layout is rewritten
      // without a history entry. A field missing now leaves no entry either.
      if (found->second.record != record) {
        // Each field it had that now reads otherwise; a field new to it is no change.
        for (const auto& [field, before] : DecodeValues(found->second.record)) {
          const auto now = camera.values.find(field);
          if (now == camera.values.end() || now->second == before) continue;
          addChange->Bind(1, id).Bind(2, *scan).Bind(3, at).Bind(4, field).Bind(5, before).Bind(6, now->second);
          if (const Status added = addChange->Run(); !added) return fail(added.GetError());
        }
      }
      if (found->second.record != record || found->second.interface != camera.interface) {
        update->Bind(1, camera.interface).Bind(2, record).Bind(3, id);
        if (const Status updated = update->Run(); !updated) return fail(updated.GetError());
        found->second.record = record;
        found->second.interface = camera.interface;
      }
    } else {
      addCamera->Bind(1, camera.mac).Bind(2, camera.source).Bind(3, camera.interface).Bind(4, at).Bind(5, at);
      addCamera->Bind(6, record);
      // RETURNING gives the new id as a row, so this takes a Step. The Reset below must come
      // before the next camera is bound, as SQLite refuses to bind a statement that is still
      // running.
      const Result<bool> made = addCamera->Step();
      if (!made || !*made) return fail(made ? Error{ErrorCode::kInventory, "no camera id", 0, {}} : made.GetError());
      id = addCamera->Int(0);
      addCamera->Reset();
      // The entry lets a repeat of this camera in the same scan find its row instead of breaking
      // the UNIQUE rule. inPrevious is false, so the loop that closes runs passes it over.
      known.emplace(camera.mac + "|" + camera.source, Known{id, camera.interface, record, false});
    }
    // insert tells whether the id is new to this scan, so a repeated camera opens one run; with
    // two, CamerasOfScan would list it twice.
    if (seen.insert(id).second && !inPrevious) arrived.push_back(id);
  }
  // The open runs of the cameras seen again go on untouched; those of the
  // cameras this scan missed end with the scan before, when they were last
  // seen; the cameras that arrived open a run.
  Result<SqliteStatement> end = m_db.Prepare(
      "UPDATE presence SET last_scan = ?1 WHERE camera_id = ?2 AND last_scan = 0");
  Result<SqliteStatement> lastSeen = m_db.Prepare(
      "UPDATE cameras SET last_seen = (SELECT at FROM scans WHERE id = ?1) WHERE id = ?2");
  Result<SqliteStatement> open = m_db.Prepare("INSERT INTO presence(camera_id, first_scan, last_scan) VALUES(?, ?, 0)");
  for (const auto* statement : {&end, &lastSeen, &open}) {
    if (!*statement) return fail(statement->GetError());
  }
  // A camera seen in scans 5, 6 and 7 has the run (5, 0). When scan 8 misses it, `previous` is 7:
  // the run becomes (5, 7) and last_seen takes the time of scan 7. If scan 9 sees it again, a new
  // run (9, 0) starts.
  for (const auto& [key, camera] : known) {
    if (!camera.inPrevious || seen.contains(camera.id)) continue;
    end->Bind(1, *previous).Bind(2, camera.id);
    if (const Status done = end->Run(); !done) return fail(done.GetError());
    lastSeen->Bind(1, *previous).Bind(2, camera.id);
    if (const Status done = lastSeen->Run(); !done) return fail(done.GetError());
  }
  for (const std::int64_t id : arrived) {
    open->Bind(1, id).Bind(2, *scan);
    if (const Status done = open->Run(); !done) return fail(done.GetError());
  }
  if (const Status committed = transaction.Commit(); !committed) return fail(committed.GetError());
  return *scan;
}

// The entry is tied to a MAC address, not to a camera row, so a command can be stored for a camera
// no scan has recorded, and PruneBefore leaves it in place.
Status Inventory::RecordCommand(const CommandEntry& entry) {
  Result<SqliteStatement> add = m_db.Prepare(
      "INSERT INTO commands(at, mac, command, detail, outcome, reason) VALUES(?, ?, ?, ?, ?, ?)");
  if (!add) return WithPath(m_path, add.GetError());
  add->Bind(1, entry.at).Bind(2, entry.mac).Bind(3, entry.command).Bind(4, entry.detail).Bind(5, entry.outcome);
  add->Bind(6, entry.reason);
  if (const Status added = add->Run(); !added) return WithPath(m_path, added.GetError());
  return {};
}

Result<std::vector<InventoryCamera>> Inventory::Cameras() {
  Result<SqliteStatement> read = m_db.Prepare(std::string("SELECT ") + kInventoryColumns +
                                              ", record FROM cameras ORDER BY mac, source");
  if (!read) return WithPath(m_path, read.GetError());
  std::vector<InventoryCamera> cameras;
  for (;;) {
    const Result<bool> row = read->Step();
    if (!row) return WithPath(m_path, row.GetError());
    if (!*row) return cameras;
    cameras.push_back(CameraOf(*read, true));
  }
}

Result<std::vector<CameraChange>> Inventory::Changes(const std::string& mac) {
  Result<SqliteStatement> read = m_db.Prepare(
      "SELECT changes.at, cameras.mac, cameras.source, field, before, after FROM changes"
      " JOIN cameras ON cameras.id = changes.camera_id WHERE cameras.mac = ? ORDER BY changes.at, changes.id");
  if (!read) return WithPath(m_path, read.GetError());
  read->Bind(1, mac);
  std::vector<CameraChange> changes;
  for (;;) {
    const Result<bool> row = read->Step();
    if (!row) return WithPath(m_path, row.GetError());
    if (!*row) return changes;
    changes.push_back({read->Int(0), read->Text(1), read->Text(2), read->Text(3), read->Text(4), read->Text(5)});
  }
}

Result<std::vector<CommandEntry>> Inventory::Commands(const std::string& mac) {
  Result<SqliteStatement> read = m_db.Prepare(
      "SELECT at, mac, command, detail, outcome, reason FROM commands WHERE mac = ? ORDER BY at, id");
  if (!read) return WithPath(m_path, read.GetError());
  read->Bind(1, mac);
  std::vector<CommandEntry> commands;
  for (;;) {
    const Result<bool> row = read->Step();
    if (!row) return WithPath(m_path, row.GetError());
    if (!*row) return commands;
    commands.push_back({read->Int(0), read->Text(1), read->Text(2), read->Text(3), read->Text(4), read->Text(5)});
  }
}

// A run covers the scan when it started at or before it and either ended at or after it or is
// open. For scan 6, (5, 7) and (2, 0) match and (7, 9) does not. The values are the camera's
// current ones, not those of that scan; without them lastSeen is 0.
Result<std::vector<InventoryCamera>> Inventory::CamerasOfScan(std::int64_t scan, bool withValues) {
  Result<SqliteStatement> read = m_db.Prepare(
      // A camera's runs never overlap: it is in a scan's list once.
      std::string("SELECT ") +
      (withValues ? std::string(kInventoryColumns) + ", record" : std::string(kInventoryColumnsWithoutLastSeen)) +
      " FROM presence JOIN cameras ON cameras.id = presence.camera_id WHERE " + kCoversScan + " ORDER BY mac, source");
  if (!read) return WithPath(m_path, read.GetError());
  read->Bind(1, scan);
  std::vector<InventoryCamera> cameras;
  for (;;) {
    const Result<bool> row = read->Step();
    if (!row) return WithPath(m_path, row.GetError());
    if (!*row) return cameras;
    cameras.push_back(CameraOf(*read, withValues));
  }
}

Result<std::vector<InventoryCamera>> Inventory::LatestScan() {
  const Result<std::int64_t> latest = m_db.QueryInt("SELECT coalesce(max(id), 0) FROM scans");
  if (!latest) return WithPath(m_path, latest.GetError());
  if (*latest == 0) return InventoryError(m_path, "it holds no scan yet");
  return CamerasOfScan(*latest, true);
}

// Compares the latest scan with the one before it, or with the newest earlier one taken at or
// before `since`. New, gone and moved cameras come from the runs, changed values from the history,
// because the camera rows hold only current values.
Result<ScanDiff> Inventory::DiffLatest(std::optional<InventoryTime> since) {
  Result<SqliteStatement> scans = m_db.Prepare("SELECT id, at FROM scans ORDER BY id DESC");
  if (!scans) return WithPath(m_path, scans.GetError());
  std::vector<std::pair<std::int64_t, InventoryTime>> found;
  for (;;) {
    const Result<bool> row = scans->Step();
    if (!row) return WithPath(m_path, row.GetError());
    if (!*row) break;
    const std::pair<std::int64_t, InventoryTime> scan{scans->Int(0), scans->Int(1)};
    // The first row is the latest scan and is taken whatever its time. With scans 1, 2 and 3 at
    // times 100, 200 and 300, `since` 250 compares 3 with 2 and `since` 150 compares 3 with 1. A
    // `since` after the latest scan still gives 3 and 2.
    if (found.empty() || (since ? scan.second <= *since : found.size() == 1)) {
      found.push_back(scan);
      if (found.size() == 2) break;
    }
  }
  if (found.size() < 2) {
    return InventoryError(m_path, since ? "it holds no scan at or before " + InventoryTimeText(*since)
                                        : "it holds fewer than two scans to compare");
  }
  const auto [later, laterAt] = found[0];
  const auto [earlier, earlierAt] = found[1];
  // Without their values: only the cameras new or gone are shown with them.
  const Result<std::vector<InventoryCamera>> before = CamerasOfScan(earlier, false);
  if (!before) return before.GetError();
  const Result<std::vector<InventoryCamera>> after = CamerasOfScan(later, false);
  if (!after) return after.GetError();
  ScanDiff diff = CompareCameraLists(*before, *after);
  Result<SqliteStatement> values = m_db.Prepare("SELECT record, " NORVANE_LAST_SEEN
                                                " FROM cameras WHERE mac = ? AND source = ?");
  if (!values) return WithPath(m_path, values.GetError());
  // Fills in the values and the time last seen that the two lists were read without. MAC and
  // source are unique together, so one row at most answers each lookup.
  for (std::vector<InventoryCamera>* list : {&diff.added, &diff.gone}) {
    for (InventoryCamera& camera : *list) {
      values->Bind(1, camera.mac).Bind(2, camera.source);
      const Result<bool> row = values->Step();
      if (!row) return WithPath(m_path, row.GetError());
      if (*row) {
        camera.values = DecodeValues(values->Text(0));
        camera.lastSeen = values->Int(1);
      }
      values->Reset();
    }
  }
  diff.from = earlierAt;
  diff.to = laterAt;
  diff.changed.clear();  // both lists carry the current values: the history tells what changed
  // Per camera both scans saw at one address, and per field: the value
  // before the first change after the earlier scan, and after the last one.
  Result<SqliteStatement> read = m_db.Prepare(
      // The changes between the two scans first (CROSS JOIN and the unary +
      // keep SQLite from walking every camera's whole history instead).
      "SELECT changes.at, cameras.mac, cameras.source, field, before, after FROM changes"
      " CROSS JOIN cameras ON cameras.id = changes.camera_id"
      " WHERE changes.scan_id > ? AND changes.scan_id <= ?"
      " AND +changes.camera_id IN (SELECT camera_id FROM presence WHERE first_scan <= ?3"
      "  AND (last_scan >= ?3 OR last_scan = 0))"
      " AND +changes.camera_id IN (SELECT camera_id FROM presence WHERE first_scan <= ?4"
      "  AND (last_scan >= ?4 OR last_scan = 0))"
      " ORDER BY cameras.mac, cameras.source, field, changes.id");
  if (!read) return WithPath(m_path, read.GetError());
  // Changes stored under the earlier scan's id are left out, as they led to values that scan
  // already saw; those of the later scan count.
  read->Bind(1, earlier).Bind(2, later).Bind(3, earlier).Bind(4, later);
  for (;;) {
    const Result<bool> row = read->Step();
    if (!row) return WithPath(m_path, row.GetError());
    if (!*row) break;
    CameraChange change{read->Int(0), read->Text(1), read->Text(2), read->Text(3), read->Text(4), read->Text(5)};
    // The query's order puts the changes of one field of one camera next to each other, so looking
    // at the last entry is enough. Changes from 10 to 20 and from 20 to 30 fold into 10 to 30,
    // with the time of the second.
    if (!diff.changed.empty()) {
      CameraChange& last = diff.changed.back();
      if (last.mac == change.mac && last.source == change.source && last.field == change.field) {
        last.after = change.after;
        last.at = change.at;
        continue;
      }
    }
    diff.changed.push_back(std::move(change));
  }
  // Must wait until the folding is done: a field that went from 10 to 20 and back is then 10 to 10
  // and drops out.
  std::erase_if(diff.changed, [](const CameraChange& change) { return change.before == change.after; });
  return diff;
}

Result<InventoryMemory> Inventory::Memory() {
  // A camera the latest scan saw has an open run.
  Result<SqliteStatement> read = m_db.Prepare(
      std::string("SELECT ") + kInventoryColumns +
      ", record, EXISTS(SELECT 1 FROM presence WHERE camera_id = cameras.id AND last_scan = 0)"
      " FROM cameras ORDER BY mac, source");
  if (!read) return WithPath(m_path, read.GetError());
  InventoryMemory memory;
  for (;;) {
    const Result<bool> row = read->Step();
    if (!row) return WithPath(m_path, row.GetError());
    if (!*row) return memory;
    memory.known.push_back(CameraOf(*read, true));
    // Column 7 is the flag that follows `record`. `latest` holds positions in `known`, not copies,
    // so reordering `known` would make them point at other cameras.
    if (read->Int(7) != 0) memory.latest.push_back(memory.known.size() - 1);
  }
}

// Deletes the cameras last seen before the given time, then the scans that no remaining run
// covers, and returns the number of cameras. A camera takes its changes and runs with it through
// the foreign keys, so the scans must come second.
Result<int> Inventory::PruneBefore(InventoryTime before) {
  SqliteTransaction transaction(m_db);
  if (!transaction.Begun()) return WithPath(m_path, transaction.Begun().GetError());
  // Last seen: by the latest scan while its run is open, else as kept.
  Result<SqliteStatement> prune = m_db.Prepare(
      "DELETE FROM cameras WHERE CASE WHEN EXISTS(SELECT 1 FROM presence WHERE camera_id = cameras.id"
      " AND last_scan = 0) THEN (SELECT at FROM scans ORDER BY id DESC LIMIT 1) ELSE last_seen END < ?");
  if (!prune) return WithPath(m_path, prune.GetError());
  prune->Bind(1, before);
  if (const Status pruned = prune->Run(); !pruned) return WithPath(m_path, pruned.GetError());
  // Asked before the delete from scans replaces the number. SQLite leaves rows removed through
  // foreign keys out of it, so only cameras are counted.
  const Result<std::int64_t> count = m_db.QueryInt("SELECT changes()");
  if (!count) return WithPath(m_path, count.GetError());
  if (const Status empty = m_db.Exec("DELETE FROM scans WHERE NOT EXISTS (SELECT 1 FROM presence"
                                     " WHERE presence.first_scan <= scans.id"
                                     " AND (presence.last_scan >= scans.id OR presence.last_scan = 0))");
      !empty) {
    return WithPath(m_path, empty.GetError());
  }
  if (const Status committed = transaction.Commit(); !committed) return WithPath(m_path, committed.GetError());
  return static_cast<int>(*count);
}

// Sorts cameras into gone, added, moved and changed by MAC address. Both lists must give the
// sources of one MAC in the same order, as the queries here do with ORDER BY; otherwise a camera
// that stayed would be told as moved.
ScanDiff CompareCameraLists(const std::vector<InventoryCamera>& before, const std::vector<InventoryCamera>& after) {
  std::map<std::string, std::vector<const InventoryCamera*>> earlier, later;
  for (const InventoryCamera& camera : before) earlier[camera.mac].push_back(&camera);
  for (const InventoryCamera& camera : after) later[camera.mac].push_back(&camera);
  ScanDiff diff;
  auto sources = [](const std::vector<const InventoryCamera*>& cameras) {
    std::vector<std::string> list;
    list.reserve(cameras.size());
    for (const InventoryCamera* camera : cameras) list.push_back(camera->source);
    return list;
  };
  for (const auto& [mac, cameras] : earlier) {
    if (!later.contains(mac)) {
      for (const InventoryCamera* camera : cameras) diff.gone.push_back(*camera);
    }
  }
  for (const auto& [mac, cameras] : later) {
    const auto old = earlier.find(mac);
    if (old == earlier.end()) {
      for (const InventoryCamera* camera : cameras) diff.added.push_back(*camera);
      continue;
    }
    // Any difference in the addresses makes a move: a MAC that had two addresses and keeps one of
    // them is moved, not gone. Its values are then not compared.
    if (sources(old->second) != sources(cameras)) {
      diff.moved.push_back({mac, sources(old->second), sources(cameras)});
      continue;
    }
    // Equal source lists have the same length and pair up by position, so i is valid in both. A
    // field that only one side has is not told as a change.
    for (std::size_t i = 0; i < cameras.size(); ++i) {
      for (const auto& [field, value] : cameras[i]->values) {
        const auto was = old->second[i]->values.find(field);
        if (was != old->second[i]->values.end() && was->second != value) {
          diff.changed.push_back({cameras[i]->lastSeen, mac, cameras[i]->source, field, was->second, value});
        }
      }
    }
  }
  return diff;
}

}  // namespace norvane

#include "inventory/Inventory.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <set>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "base/JsonDepth.h"
#include "discovery/CameraListing.h"
#include "discovery/CameraText.h"
#include "inventory/AddressOrder.h"
#include "inventory/InventoryRecords.h"
#include "inventory/ScanWriter.h"

namespace norvane {

namespace {

// The cameras in the order they are listed: SQLite orders the addresses as
// text, which puts 127.10.0.23 before 127.10.0.3.
void SortForListing(std::vector<InventoryCamera>& cameras) {
  std::stable_sort(cameras.begin(), cameras.end(), [](const InventoryCamera& a, const InventoryCamera& b) {
    return InventoryBefore(a.mac, a.source, b.mac, b.source);
  });
}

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
  return MakeError(ErrorCode::kInventory, "The inventory " + path + " cannot be used", reason);
}

// The columns every camera query reads, in this order.
#define NORVANE_LAST_SEEN                                                                                     \
  "CASE WHEN EXISTS(SELECT 1 FROM presence AS open WHERE open.camera_id = cameras.id AND open.last_scan = 0)" \
  " THEN (SELECT at FROM scans ORDER BY id DESC LIMIT 1) ELSE cameras.last_seen END"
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
  if (withValues) camera.values = DecodeCameraValues(row.Text(6));  // a query with ", record" after the columns
  return camera;
}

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

}  // namespace

Error InventoryFailure(const std::string& path, const Error& error) {
  Error named = InventoryError(path, error.context.empty() ? error.text : error.context);
  named.systemError = error.systemError;  // "disk I/O error" alone would not say that the disk is full
  return named;
}

std::string EncodeCameraValues(const std::map<std::string, std::string>& values) {
  std::string out = "{";
  for (const auto& [field, value] : values) {
    if (out.size() > 1) out += ',';
    AppendJsonString(out, field);
    out += ':';
    AppendJsonString(out, value);
  }
  return out + "}";
}

std::map<std::string, std::string> DecodeCameraValues(const std::string& text) {
  std::map<std::string, std::string> values;
  // Written as one flat object; a file changed by other hands may hold anything.
  if (!JsonNestsWithin(text)) return values;
  const nlohmann::json object = nlohmann::json::parse(text, nullptr, false);
  if (!object.is_object()) return values;
  for (const auto& [field, value] : object.items()) {
    values[field] = value.is_string() ? value.get<std::string>() : value.dump();
  }
  return values;
}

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

namespace {

// Why the file at `path`, or the journal files SQLite keeps beside it, cannot
// be written (an errno value); 0 when nothing stands in the way. SQLite itself
// opens a file it may not write for reading without a word, and then fails
// on the journal with a stale reason ("No such file or directory").
int WhyNotWritable(const std::string& path) {
  std::string folder = std::filesystem::path(path).parent_path().string();
  if (folder.empty()) folder = ".";
  if (struct statvfs disk{}; ::statvfs(folder.c_str(), &disk) == 0 && (disk.f_flag & ST_RDONLY) != 0) return EROFS;
  if (::access(path.c_str(), W_OK) != 0 && errno != ENOENT) return errno;
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return errno;
  return 0;
}

Error NotWritable(const std::string& path, int reason) {
  Error error = InventoryError(path, "it cannot be written");
  error.systemError = reason;
  return error;
}

// The schema version of an inventory, after the checks that refuse a file
// that is damaged, from a newer program or another program's database.
Result<std::int64_t> CheckedVersion(SqliteDatabase& db, const std::string& path) {
  // A file that is not SQLite fails here, before anything is written to it.
  const Result<std::string> check = db.QueryText("PRAGMA quick_check");
  if (!check) return InventoryFailure(path, check.GetError());
  if (*check != "ok") return InventoryError(path, "it is damaged (" + *check + ")");
  const Result<std::int64_t> version = db.QueryInt("PRAGMA user_version");
  if (!version) return InventoryFailure(path, version.GetError());
  if (*version > kSchemaVersion) {
    return InventoryError(path, "it was written by a newer Norvane (schema " + std::to_string(*version) +
                                    ", this one reads up to " + std::to_string(kSchemaVersion) + ")");
  }
  if (*version > 0) {
    // Ours only when the tables are: another program's database is left alone.
    const Result<std::int64_t> tables = db.QueryInt(
        "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'cameras'");
    if (!tables) return InventoryFailure(path, tables.GetError());
    if (*tables == 0) return InventoryError(path, "it is another program's database");
  } else {
    const Result<std::int64_t> objects = db.QueryInt("SELECT count(*) FROM sqlite_master");
    if (!objects) return InventoryFailure(path, objects.GetError());
    if (*objects > 0) return InventoryError(path, "it is another program's database");
  }
  return *version;
}

// One try at making the schema of a new file, or bringing an older one up
// to date; `busy` when another program held the file where SQLite does not
// wait for it.
struct SchemaTry {
  Status status;
  bool busy = false;
};

SchemaTry TrySchema(SqliteDatabase& db, const std::string& path) {
  // The database's own state decides whether it was busy: asked at once,
  // before a transaction's end asks anything else.
  auto failed = [&db](const Error& error) { return SchemaTry{error, db.Busy()}; };
  std::int64_t version = 0;
  {
    // The checks read one snapshot: another program making the schema in
    // between cannot make it look half made ("another program's database").
    SqliteTransaction snapshot(db, SqliteTransaction::Lock::kDeferred);
    if (!snapshot.Begun()) return failed(snapshot.Begun().GetError());
    const Result<std::int64_t> checked = CheckedVersion(db, path);
    if (!checked) return failed(checked.GetError());
    version = *checked;
  }
  // Only after the checks: another program's database is left as it was.
  if (const Status wal = db.Exec("PRAGMA journal_mode = WAL"); !wal) return failed(wal.GetError());
  if (version == kSchemaVersion) return {};
  // Made or upgraded in one exclusive transaction, from the version read
  // inside it: two programs that both found the file new or old make the
  // schema once, and the second finds it made.
  SqliteTransaction schema(db, SqliteTransaction::Lock::kExclusive);
  if (!schema.Begun()) return failed(schema.Begun().GetError());
  const Result<std::int64_t> current = CheckedVersion(db, path);
  if (!current) return failed(current.GetError());
  if (*current == kSchemaVersion) return {};  // made meanwhile: nothing written, nothing to keep
  for (int step = static_cast<int>(*current); step < kSchemaVersion; ++step) {
    if (const Status done = db.Exec(kMigrations[step]); !done) return failed(done.GetError());
  }
  const std::string bump = "PRAGMA user_version = " + std::to_string(kSchemaVersion);
  if (const Status bumped = db.Exec(bump.c_str()); !bumped) return failed(bumped.GetError());
  if (const Status committed = schema.Commit(); !committed) return failed(committed.GetError());
  return {};
}

}  // namespace

Result<Inventory> Inventory::Open(const std::string& path, int busyMs) {
  // A failure of the file or its journal: said with the reason it cannot be
  // written, when there is one, rather than SQLite's.
  auto failed = [&path](const Error& error) {
    const int reason = WhyNotWritable(path);
    return reason != 0 ? NotWritable(path, reason) : InventoryFailure(path, error);
  };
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
  if (!db) return failed(db.GetError());
  if (db->ReadOnly()) return NotWritable(path, WhyNotWritable(path));
  // SQLite waits for a lock by itself, but not where waiting could deadlock
  // (two programs making a new file's journal at once): then the whole try
  // is made again, until the wait has passed.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(busyMs);
  for (;;) {
    const SchemaTry tried = TrySchema(*db, path);
    if (tried.status) break;
    if (!tried.busy || std::chrono::steady_clock::now() >= giveUp) {
      const Error& error = tried.status.GetError();
      return error.systemError != 0 || tried.busy ? failed(error) : InventoryFailure(path, error);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (const Status keys = db->Exec("PRAGMA foreign_keys = ON"); !keys) return failed(keys.GetError());
  return Inventory(std::move(*db), path);
}

Result<Inventory> Inventory::OpenForReading(const std::string& path, int busyMs) {
  // A file not made yet, or of an older schema, is opened as a scan opens
  // it: made, or brought up to date, first.
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return Open(path, busyMs);
  // On a read-only file system the shared-memory file a WAL database reads
  // through cannot be made; with no journal beside it, nothing can change
  // the file while it is read, and it is read as it stands.
  const bool fixed = WhyNotWritable(path) == EROFS && !std::filesystem::exists(path + "-wal", error);
  Result<SqliteDatabase> db = SqliteDatabase::OpenReadOnly(path, fixed, busyMs);
  if (!db) return InventoryFailure(path, db.GetError());
  Result<std::int64_t> version = 0;
  {
    SqliteTransaction snapshot(*db, SqliteTransaction::Lock::kDeferred);  // as a scan's checks read it
    if (!snapshot.Begun()) return InventoryFailure(path, snapshot.Begun().GetError());
    version = CheckedVersion(*db, path);
  }
  if (!version) return version.GetError();
  if (*version < kSchemaVersion) {
    *db = SqliteDatabase();
    return Open(path, busyMs);
  }
  return Inventory(std::move(*db), path);
}

Result<std::int64_t> Inventory::RecordScan(const std::vector<SeenCamera>& cameras, InventoryTime at,
                                           std::int64_t durationMs) {
  Result<std::unique_ptr<ScanWriter>> writer = ScanWriter::Begin(*this, at, durationMs, {});
  if (!writer) return writer.GetError();
  if (const Status added = (*writer)->Add(cameras); !added) return added.GetError();
  Result<ScanWriter::Written> written = (*writer)->End();
  if (!written) return written.GetError();
  return written->scan;
}

Status Inventory::RecordCommand(const CommandEntry& entry) {
  Result<SqliteStatement> add = m_db.Prepare(
      "INSERT INTO commands(at, mac, command, detail, outcome, reason) VALUES(?, ?, ?, ?, ?, ?)");
  if (!add) return InventoryFailure(m_path, add.GetError());
  add->Bind(1, entry.at).Bind(2, entry.mac).Bind(3, entry.command).Bind(4, entry.detail).Bind(5, entry.outcome);
  add->Bind(6, entry.reason);
  if (const Status added = add->Run(); !added) return InventoryFailure(m_path, added.GetError());
  return {};
}

Result<std::vector<InventoryCamera>> Inventory::Cameras() {
  Result<SqliteStatement> read = m_db.Prepare(std::string("SELECT ") + kInventoryColumns +
                                              ", record FROM cameras ORDER BY mac, source");
  if (!read) return InventoryFailure(m_path, read.GetError());
  std::vector<InventoryCamera> cameras;
  for (;;) {
    const Result<bool> row = read->Step();
    if (!row) return InventoryFailure(m_path, row.GetError());
    if (!*row) break;
    cameras.push_back(CameraOf(*read, true));
  }
  SortForListing(cameras);
  return cameras;
}

Result<std::vector<CameraChange>> Inventory::Changes(const std::string& mac) {
  Result<SqliteStatement> read = m_db.Prepare(
      "SELECT changes.at, cameras.mac, cameras.source, field, before, after FROM changes"
      " JOIN cameras ON cameras.id = changes.camera_id WHERE cameras.mac = ? ORDER BY changes.at, changes.id");
  if (!read) return InventoryFailure(m_path, read.GetError());
  read->Bind(1, mac);
  std::vector<CameraChange> changes;
  for (;;) {
    const Result<bool> row = read->Step();
    if (!row) return InventoryFailure(m_path, row.GetError());
    if (!*row) return changes;
    changes.push_back({read->Int(0), read->Text(1), read->Text(2), read->Text(3), read->Text(4), read->Text(5)});
  }
}

Result<std::vector<CommandEntry>> Inventory::Commands(const std::string& mac) {
  Result<SqliteStatement> read = m_db.Prepare(
      "SELECT at, mac, command, detail, outcome, reason FROM commands WHERE mac = ? ORDER BY at, id");
  if (!read) return InventoryFailure(m_path, read.GetError());
  read->Bind(1, mac);
  std::vector<CommandEntry> commands;
  for (;;) {
    const Result<bool> row = read->Step();
    if (!row) return InventoryFailure(m_path, row.GetError());
    if (!*row) return commands;
    commands.push_back({read->Int(0), read->Text(1), read->Text(2), read->Text(3), read->Text(4), read->Text(5)});
  }
}

Result<std::vector<InventoryCamera>> Inventory::CamerasOfScan(std::int64_t scan, bool withValues) {
  Result<SqliteStatement> read = m_db.Prepare(
      // A camera's runs never overlap: it is in a scan's list once.
      std::string("SELECT ") +
      (withValues ? std::string(kInventoryColumns) + ", record" : std::string(kInventoryColumnsWithoutLastSeen)) +
      " FROM presence JOIN cameras ON cameras.id = presence.camera_id WHERE " + kCoversScan + " ORDER BY mac, source");
  if (!read) return InventoryFailure(m_path, read.GetError());
  read->Bind(1, scan);
  std::vector<InventoryCamera> cameras;
  for (;;) {
    const Result<bool> row = read->Step();
    if (!row) return InventoryFailure(m_path, row.GetError());
    if (!*row) break;
    cameras.push_back(CameraOf(*read, withValues));
  }
  SortForListing(cameras);
  return cameras;
}

Result<std::vector<InventoryCamera>> Inventory::LatestScan() {
  const Result<std::int64_t> latest = m_db.QueryInt("SELECT coalesce(max(id), 0) FROM scans");
  if (!latest) return InventoryFailure(m_path, latest.GetError());
  if (*latest == 0) return InventoryError(m_path, "it holds no scan yet");
  return CamerasOfScan(*latest, true);
}

Result<ScanDiff> Inventory::DiffLatest(std::optional<InventoryTime> since) {
  Result<SqliteStatement> scans = m_db.Prepare("SELECT id, at FROM scans ORDER BY id DESC");
  if (!scans) return InventoryFailure(m_path, scans.GetError());
  std::vector<std::pair<std::int64_t, InventoryTime>> found;
  for (;;) {
    const Result<bool> row = scans->Step();
    if (!row) return InventoryFailure(m_path, row.GetError());
    if (!*row) break;
    const std::pair<std::int64_t, InventoryTime> scan{scans->Int(0), scans->Int(1)};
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
  if (!values) return InventoryFailure(m_path, values.GetError());
  for (std::vector<InventoryCamera>* list : {&diff.added, &diff.gone}) {
    for (InventoryCamera& camera : *list) {
      values->Bind(1, camera.mac).Bind(2, camera.source);
      const Result<bool> row = values->Step();
      if (!row) return InventoryFailure(m_path, row.GetError());
      if (*row) {
        camera.values = DecodeCameraValues(values->Text(0));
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
  if (!read) return InventoryFailure(m_path, read.GetError());
  read->Bind(1, earlier).Bind(2, later).Bind(3, earlier).Bind(4, later);
  for (;;) {
    const Result<bool> row = read->Step();
    if (!row) return InventoryFailure(m_path, row.GetError());
    if (!*row) break;
    CameraChange change{read->Int(0), read->Text(1), read->Text(2), read->Text(3), read->Text(4), read->Text(5)};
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
  std::erase_if(diff.changed, [](const CameraChange& change) { return change.before == change.after; });
  // A camera that a command of ours moved keeps its place in the inventory,
  // and its history tells the address it answered from before: it moved.
  std::erase_if(diff.changed, [&diff](const CameraChange& change) {
    if (change.field != "source") return false;
    diff.moved.push_back({change.mac, {change.before}, {change.after}});
    return true;
  });
  std::stable_sort(diff.moved.begin(), diff.moved.end(),
                   [](const ScanDiff::Move& a, const ScanDiff::Move& b) { return a.mac < b.mac; });
  // By camera as the lists are; each camera's fields stay in their order.
  std::stable_sort(diff.changed.begin(), diff.changed.end(), [](const CameraChange& a, const CameraChange& b) {
    return InventoryBefore(a.mac, a.source, b.mac, b.source);
  });
  return diff;
}

Result<int> Inventory::PruneBefore(InventoryTime before) {
  SqliteTransaction transaction(m_db);
  if (!transaction.Begun()) return InventoryFailure(m_path, transaction.Begun().GetError());
  // Last seen: by the latest scan while its run is open, else as kept.
  Result<SqliteStatement> prune = m_db.Prepare(
      "DELETE FROM cameras WHERE CASE WHEN EXISTS(SELECT 1 FROM presence WHERE camera_id = cameras.id"
      " AND last_scan = 0) THEN (SELECT at FROM scans ORDER BY id DESC LIMIT 1) ELSE last_seen END < ?");
  if (!prune) return InventoryFailure(m_path, prune.GetError());
  prune->Bind(1, before);
  if (const Status pruned = prune->Run(); !pruned) return InventoryFailure(m_path, pruned.GetError());
  const Result<std::int64_t> count = m_db.QueryInt("SELECT changes()");
  if (!count) return InventoryFailure(m_path, count.GetError());
  if (const Status empty = m_db.Exec("DELETE FROM scans WHERE NOT EXISTS (SELECT 1 FROM presence"
                                     " WHERE presence.first_scan <= scans.id"
                                     " AND (presence.last_scan >= scans.id OR presence.last_scan = 0))");
      !empty) {
    return InventoryFailure(m_path, empty.GetError());
  }
  if (const Status committed = transaction.Commit(); !committed) return InventoryFailure(m_path, committed.GetError());
  return static_cast<int>(*count);
}

ScanDiff CompareCameraLists(const std::vector<InventoryCamera>& before, const std::vector<InventoryCamera>& after) {
  std::map<std::string, std::vector<const InventoryCamera*>> earlier, later;
  for (const InventoryCamera& camera : before) earlier[camera.mac].push_back(&camera);
  for (const InventoryCamera& camera : after) later[camera.mac].push_back(&camera);
  // Each MAC address's cameras by their addresses, whatever order a saved
  // list gave them in: the same addresses in another order are no move.
  for (auto* lists : {&earlier, &later}) {
    for (auto& [mac, cameras] : *lists) {
      std::stable_sort(cameras.begin(), cameras.end(), [](const InventoryCamera* a, const InventoryCamera* b) {
        return AddressTextBefore(a->source, b->source);
      });
    }
  }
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
    if (sources(old->second) != sources(cameras)) {
      diff.moved.push_back({mac, sources(old->second), sources(cameras)});
      continue;
    }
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

// The memory of every camera ever seen: an SQLite file that each scan adds
// to (in one transaction at its end), with a history of what changed and of
// the commands each camera was sent. A camera is its MAC address together
// with the address it answered from, as in the camera table.
//
// The file is never overwritten or deleted: one that is corrupt, from a newer
// program, locked beyond the busy time-out, or that cannot be written (a
// read-only file system) is refused with the reason, and the caller goes on
// without memory.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/Result.h"
#include "discovery/CameraTable.h"
#include "inventory/SqliteDatabase.h"

namespace norvane {

// Seconds since 1970 (UTC).
using InventoryTime = std::int64_t;
InventoryTime InventoryNow();
// "2026-12-18T01:40:00Z".
std::string InventoryTimeText(InventoryTime time);
// Reads what InventoryTimeText writes, a date alone ("2026-12-18", its
// midnight UTC), or "-2h", "-30m", "-7d", "-45s" (so long before `now`).
std::optional<InventoryTime> ParseInventoryTime(const std::string& text, InventoryTime now);

// One camera as a scan saw it: the fields scan's JSON gives (ip, gateway,
// netmask, dns1, dns2, http_port, rtsp_port, firmware, auto_ip, dhcp,
// user_id, flags), each as text.
struct SeenCamera {
  std::string mac;     // "02:4E:56:00:00:01"
  std::string source;  // the address it answered from
  std::string interface;
  std::map<std::string, std::string> values;
};
// What an answered row of the camera table shows.
SeenCamera SeenOf(const CameraRow& row);

// A camera that a command of ours (an IP change, an addressing plan) gave
// another address, and that answered from it: a scan that sees it there and
// not at its old address records one camera that moved (its history says
// "source", from the old address to the new), not one gone and one new.
struct InventoryMove {
  std::string mac, from, to;  // as SeenCamera gives them
};

struct InventoryCamera {
  std::string mac, source, interface;
  InventoryTime firstSeen = 0, lastSeen = 0;
  std::map<std::string, std::string> values;
};

struct CameraChange {
  InventoryTime at = 0;
  std::string mac, source, field, before, after;
};

struct CommandEntry {
  InventoryTime at = 0;
  std::string mac, command, detail, outcome, reason;
};

// Between two scans, by MAC address: cameras only the later one saw (added),
// only the earlier one (gone), seen by both from other addresses (moved), and
// every field that changed between them for a camera both saw at one address.
struct ScanDiff {
  InventoryTime from = 0, to = 0;
  std::vector<InventoryCamera> added, gone;
  struct Move {
    std::string mac;
    std::vector<std::string> before, after;  // the addresses it answered from
  };
  std::vector<Move> moved;
  std::vector<CameraChange> changed;
  bool Empty() const { return added.empty() && gone.empty() && moved.empty() && changed.empty(); }
};

// "~/.local/share/norvane/inventory.sqlite", under $XDG_DATA_HOME when set.
std::string DefaultInventoryPath();

class Inventory {
 public:
  // Opens the file (made, with its folder, when missing) and brings its
  // schema up to date. Refused when it is not an inventory, is corrupt, or
  // comes from a newer program. Waits up to `busyMs` for another program's
  // lock (the window and a watch share the file) before an operation fails.
  static Result<Inventory> Open(const std::string& path, int busyMs = 5000);
  // For reading only: opens the file read-only, so that it can be read on a
  // read-only file system or by one who may not write it. A file that does
  // not exist yet, or of an older schema, is opened as Open does.
  static Result<Inventory> OpenForReading(const std::string& path, int busyMs = 5000);

  // Writes a scan (all in one transaction): each camera's first and last
  // seen, its current record, and each field that changed since it was last
  // seen. ScanWriter does the same a few cameras at a time.
  Result<std::int64_t> RecordScan(const std::vector<SeenCamera>& cameras, InventoryTime at, std::int64_t durationMs);
  Status RecordCommand(const CommandEntry& entry);

  Result<std::vector<InventoryCamera>> Cameras();
  // Every change of a camera with this MAC address (from any address), and
  // the commands sent to it, oldest first.
  Result<std::vector<CameraChange>> Changes(const std::string& mac);
  Result<std::vector<CommandEntry>> Commands(const std::string& mac);
  // The latest scan against the one before it, or against the last one at or
  // before `since`. An error when there are not two scans to compare.
  Result<ScanDiff> DiffLatest(std::optional<InventoryTime> since = std::nullopt);
  // What the latest scan saw, for a comparison with a saved list.
  Result<std::vector<InventoryCamera>> LatestScan();
  // Forgets the cameras not seen since `before`, with their history; how many.
  Result<int> PruneBefore(InventoryTime before);

  const std::string& Path() const { return m_path; }

 private:
  friend class ScanWriter;
  Inventory(SqliteDatabase db, std::string path) : m_db(std::move(db)), m_path(std::move(path)) {}
  // `withValues`: with each camera's settings and the time it was last seen,
  // which cost a parse and two lookups each.
  Result<std::vector<InventoryCamera>> CamerasOfScan(std::int64_t scan, bool withValues);

  SqliteDatabase m_db;
  std::string m_path;
};

// The comparison of two lists of cameras (a saved scan and the latest), the
// same way DiffLatest compares two scans; `changes` none (no history between).
ScanDiff CompareCameraLists(const std::vector<InventoryCamera>& before, const std::vector<InventoryCamera>& after);

}  // namespace norvane

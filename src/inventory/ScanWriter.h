// A whole scan written to the inventory a few cameras at a time, in one
// transaction: what the inventory remembers of each camera is read once at the
// start, each camera is compared with it as it comes and written, and the end
// closes the runs of the cameras the scan missed and commits. What the scan
// shows against the scans before it (ScanMarks) is worked out on the way, so a
// scan of 20,000 cameras is never held whole, nor the inventory's memory of
// them twice. Destroyed before End, it writes nothing.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/Result.h"
#include "inventory/Inventory.h"
#include "inventory/ScanMarks.h"
#include "inventory/SqliteDatabase.h"

namespace norvane {

class ScanWriter {
 public:
  // Begins a scan seen at `at` that took `durationMs`; `interfaces`: the
  // names of those it searched on (when empty, those its cameras answered on),
  // for the cameras gone; `moves`: the cameras our own commands gave another
  // address. `inventory` must outlive the writer.
  static Result<std::unique_ptr<ScanWriter>> Begin(Inventory& inventory, InventoryTime at, std::int64_t durationMs,
                                                   std::vector<std::string> interfaces,
                                                   const std::vector<InventoryMove>& moves = {});
  ScanWriter(const ScanWriter&) = delete;
  ScanWriter& operator=(const ScanWriter&) = delete;

  // The next cameras of the scan: each camera's first and last seen, its
  // current record, and each field that changed since it was last seen.
  Status Add(const std::vector<SeenCamera>& cameras);

  struct Written {
    std::int64_t scan = 0;  // its id
    ScanMarks marks;
  };
  // Ends the scan and commits it.
  Result<Written> End();

 private:
  // A camera the inventory knows, as the scan before left it.
  struct Known {
    std::int64_t id;
    std::string interface, record;  // the record as the row keeps it (its values as JSON)
    InventoryTime firstSeen;
    bool inPrevious;  // the scan before saw it
  };

  ScanWriter(Inventory& inventory, InventoryTime at, std::vector<std::string> interfaces);
  Status Start(std::int64_t durationMs);
  // A camera seen at `identity` that a command of ours moved there from an
  // address the inventory knows it at, and where this scan has not seen it:
  // the same camera, which keeps its id and history. Its entry in m_known is
  // the old one's from now on (made anew when the new address was known too);
  // nullptr when no move of ours brought it there.
  Result<Known*> FollowMove(const ScanMarks::Identity& identity);
  Error Failed(const Error& error) const;

  Inventory& m_inventory;
  SqliteTransaction m_transaction;
  InventoryTime m_at;
  std::set<std::string> m_searched;
  bool m_searchedGiven;
  std::int64_t m_previous = 0, m_scan = 0;
  InventoryTime m_previousAt = 0;
  std::map<ScanMarks::Identity, Known> m_known;
  std::map<ScanMarks::Identity, std::string> m_moves;  // where each camera a command of ours moved answered before
  std::unordered_set<std::int64_t> m_movedAway;        // cameras whose old address is no camera gone
  std::unordered_set<std::int64_t> m_seen;
  std::vector<std::int64_t> m_arrived;  // seen now, not by the scan before
  std::int64_t m_cameras = 0;
  ScanMarks m_marks;
  SqliteStatement m_addCamera, m_update, m_addChange, m_moveCamera;
};

}  // namespace norvane

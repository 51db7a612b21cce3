/*
 * Writes one scan into the inventory in a single transaction and works out on the way what it
 * changed. Begin adds the scan's row and loads the known cameras into m_known; Add compares each
 * camera with that memory, so that an unchanged one the previous scan also saw costs no write; End
 * closes and opens the runs of presence and commits. A run is a row of presence that spans the
 * scans which saw a camera without a gap, with last_scan 0 while it is open.
 */
#include "inventory/ScanWriter.h"

#include <algorithm>

#include "inventory/InventoryRecords.h"

namespace norvane {

// With no interfaces given, Add fills m_searched from the cameras that answer. If all of eth1 is
// then silent, its cameras end their runs but are not marked as gone.
ScanWriter::ScanWriter(Inventory& inventory, InventoryTime at, std::vector<std::string> interfaces)
    : m_inventory(inventory),
      m_transaction(inventory.m_db),
      m_at(at),
      m_searched(interfaces.begin(), interfaces.end()),
      m_searchedGiven(!interfaces.empty()) {}

Error ScanWriter::Failed(const Error& error) const { return InventoryFailure(m_inventory.Path(), error); }

Result<std::unique_ptr<ScanWriter>> ScanWriter::Begin(Inventory& inventory, InventoryTime at, std::int64_t durationMs,
                                                      std::vector<std::string> interfaces,
                                                      const std::vector<InventoryMove>& moves) {
  std::unique_ptr<ScanWriter> writer(new ScanWriter(inventory, at, std::move(interfaces)));
  // Keyed by the new address, which is what Add looks up: a move of camera A from .5 to .9 is kept
  // as {A, .9} with the value .5. A move to the same address would record a change of nothing, so
  // it is left out.
  for (const InventoryMove& move : moves) {
    if (move.from != move.to) writer->m_moves[{move.mac, move.to}] = move.from;
  }
  if (const Status started = writer->Start(durationMs); !started) return started.GetError();
  return writer;
}

Status ScanWriter::Start(std::int64_t durationMs) {
  if (!m_transaction.Begun()) return Failed(m_transaction.Begun().GetError());
  SqliteDatabase& db = m_inventory.m_db;
  // Read before this scan's own row goes in, which would otherwise be the maximum. In an inventory
  // with no scans it gives 0; the lookup below then finds no row and m_previousAt is 0.
  const Result<std::int64_t> previous = db.QueryInt("SELECT coalesce(max(id), 0) FROM scans");
  if (!previous) return Failed(previous.GetError());
  m_previous = *previous;
  Result<SqliteStatement> previousAt = db.Prepare("SELECT at FROM scans WHERE id = ?");
  if (!previousAt) return Failed(previousAt.GetError());
  previousAt->Bind(1, m_previous);
  const Result<bool> found = previousAt->Step();
  if (!found) return Failed(found.GetError());
  m_previousAt = *found ? previousAt->Int(0) : 0;
  // The count of cameras follows at the end.
  Result<SqliteStatement> addScan = db.Prepare("INSERT INTO scans(at, cameras, duration_ms) VALUES(?, 0, ?)");
  if (!addScan) return Failed(addScan.GetError());
  addScan->Bind(1, m_at).Bind(2, durationMs);
  if (const Status added = addScan->Run(); !added) return Failed(added.GetError());
  // Read before another insert on this connection replaces it. The id is needed from here on, as
  // the changes and the runs refer to it.
  const Result<std::int64_t> scan = db.QueryInt("SELECT last_insert_rowid()");
  if (!scan) return Failed(scan.GetError());
  m_scan = *scan;

  // Every known camera at once, and whether the scan before saw it: most of a
  // scan changes nothing, and is then only compared here.
  Result<SqliteStatement> read = db.Prepare(
      "SELECT id, mac, source, interface, record, first_seen,"
      " EXISTS(SELECT 1 FROM presence WHERE camera_id = cameras.id AND last_scan = 0) FROM cameras");
  // An open run tells that the previous scan saw the camera, because End closes the runs of the
  // cameras its scan missed.
  if (!read) return Failed(read.GetError());
  for (;;) {
    const Result<bool> row = read->Step();
    if (!row) return Failed(row.GetError());
    if (!*row) break;
    m_known.emplace(ScanMarks::Identity{read->Text(1), read->Text(2)},
                    Known{read->Int(0), read->Text(3), read->Text(4), read->Int(5), read->Int(6) != 0});
  }
  Result<SqliteStatement> addCamera = db.Prepare(
      "INSERT INTO cameras(mac, source, interface, first_seen, last_seen, record) VALUES(?, ?, ?, ?, ?, ?)"
      " RETURNING id");
  Result<SqliteStatement> update = db.Prepare("UPDATE cameras SET interface = ?, record = ? WHERE id = ?");
  Result<SqliteStatement> moveCamera = db.Prepare("UPDATE cameras SET source = ? WHERE id = ?");
  Result<SqliteStatement> addChange = db.Prepare(
      "INSERT INTO changes(camera_id, scan_id, at, field, before, after) VALUES(?, ?, ?, ?, ?, ?)");
  for (const auto* statement : {&addCamera, &update, &addChange, &moveCamera}) {
    if (!*statement) return Failed(statement->GetError());
  }
  // Kept for the whole scan, so that Add binds and runs them again without preparing them for each
  // camera.
  m_addCamera = std::move(*addCamera);
  m_update = std::move(*update);
  m_addChange = std::move(*addChange);
  m_moveCamera = std::move(*moveCamera);
  return {};
}

// Gives the remembered camera that one of our moves brought to `identity`, or null when Add is to
// look it up as usual. For a move from .5 to .9 it records a change of "source" from .5 to .9 on
// the row that goes on.
Result<ScanWriter::Known*> ScanWriter::FollowMove(const ScanMarks::Identity& identity) {
  const auto move = m_moves.find(identity);
  if (move == m_moves.end()) return static_cast<Known*>(nullptr);
  // A copy, as the erase below destroys the entry it comes from.
  const std::string from = move->second;
  m_moves.erase(move);  // a camera is seen once a scan
  const auto old = m_known.find({identity.first, from});
  // Still answering from its old address, or never known there: no move of ours to follow.
  if (old == m_known.end() || m_seen.contains(old->second.id)) return static_cast<Known*>(nullptr);
  Known* camera = nullptr;
  if (const auto here = m_known.find(identity); here != m_known.end()) {
    // It answered from the new address once before: that camera goes on, and
    // the old address's run ends without a camera gone.
    m_movedAway.insert(old->second.id);
    camera = &here->second;
  } else {
    // The camera's row follows it to its new address, with its history.
    m_moveCamera.Bind(1, identity.second).Bind(2, old->second.id);
    if (const Status moved = m_moveCamera.Run(); !moved) return Failed(moved.GetError());
    // Copied before the erase that ends `old`. The camera must be in m_known under its new
    // address, or a second sighting in this scan would find nothing and add it as new.
    const Known known = old->second;
    m_known.erase(old);
    camera = &m_known.emplace(identity, known).first->second;
  }
  m_addChange.Bind(1, camera->id).Bind(2, m_scan).Bind(3, m_at).Bind(4, "source").Bind(5, from);
  m_addChange.Bind(6, identity.second);
  if (const Status added = m_addChange.Run(); !added) return Failed(added.GetError());
  m_marks.changed.push_back({identity, {"source", from}});
  return camera;
}

Status ScanWriter::Add(const std::vector<SeenCamera>& cameras) {
  for (const SeenCamera& camera : cameras) {
    ++m_cameras;
    if (!m_searchedGiven) m_searched.insert(camera.interface);
    const std::string record = EncodeCameraValues(camera.values);
    ScanMarks::Identity identity{camera.mac, camera.source};
    std::int64_t id = 0;
    bool inPrevious = false;
    // The move comes before the plain lookup, which would miss a camera known only at its old
    // address and lead to a second row for it.
    Result<Known*> moved = FollowMove(identity);
    if (!moved) return moved.GetError();
    Known* remembered = *moved;
    if (remembered == nullptr) {
      if (const auto found = m_known.find(identity); found != m_known.end()) remembered = &found->second;
    }
    if (remembered != nullptr) {
      Known& known = *remembered;
      id = known.id;
      inPrevious = known.inPrevious;
      // The encoded texts are compared first, so that only a camera whose values differ has its
      // old record decoded.
      if (known.record != record) {
        // Each field it had that now reads otherwise; a field new to it is no change.
        for (const auto& [field, before] : DecodeCameraValues(known.record)) {
          const auto now = camera.values.find(field);
          // A field the camera no longer gives is no change either. It drops out of the stored
          // record, so if it comes back later it counts as new to the camera.
          if (now == camera.values.end() || now->second == before) continue;
          m_addChange.Bind(1, id).Bind(2, m_scan).Bind(3, m_at).Bind(4, field).Bind(5, before).Bind(6, now->second);
          if (const Status added = m_addChange.Run(); !added) return Failed(added.GetError());
          m_marks.changed.push_back({identity, {field, before}});
        }
      }
      // Another interface alone updates the row but records no change. The copy in memory follows,
      // so that a camera given twice in one scan is compared with its latest reading. last_seen is
      // left alone here: End sets it when a run closes.
      if (known.record != record || known.interface != camera.interface) {
        m_update.Bind(1, camera.interface).Bind(2, record).Bind(3, id);
        if (const Status updated = m_update.Run(); !updated) return Failed(updated.GetError());
        known.record = record;
        known.interface = camera.interface;
      }
    } else {
      m_addCamera.Bind(1, camera.mac).Bind(2, camera.source).Bind(3, camera.interface).Bind(4, m_at).Bind(5, m_at);
      m_addCamera.Bind(6, record);
      const Result<bool> made = m_addCamera.Step();
      if (!made || !*made) return Failed(made ? MakeError(ErrorCode::kInventory, "no camera id") : made.GetError());
      // The id is read while the statement still stands on its row; the reset then lets it be
      // bound again for the next new camera.
      id = m_addCamera.Int(0);
      m_addCamera.Reset();
      // Remembered at once, so that a second sighting in this scan finds it. The identity is
      // copied here and moved away only on the next line.
      m_known.emplace(identity, Known{id, camera.interface, record, m_at, false});
      m_marks.added.insert(std::move(identity));
    }
    // A camera given twice arrives once. One that is known but was missed by the previous scan
    // arrives as well: it opens a new run, yet is not marked as added.
    if (m_seen.insert(id).second && !inPrevious) m_arrived.push_back(id);
  }
  return {};
}

// For a camera seen by scans 1 to 3 and missed by scan 4, the End of scan 4 sets last_scan to 3
// and last_seen to the time of scan 3. If scan 5 sees it again, it gets a second run that starts
// at 5.
Result<ScanWriter::Written> ScanWriter::End() {
  SqliteDatabase& db = m_inventory.m_db;
  // The open runs of the cameras seen again go on untouched; those of the
  // cameras this scan missed end with the scan before, when they were last
  // seen; the cameras that arrived open a run.
  Result<SqliteStatement> end = db.Prepare("UPDATE presence SET last_scan = ?1 WHERE camera_id = ?2 AND last_scan = 0");
  Result<SqliteStatement> lastSeen = db.Prepare(
      "UPDATE cameras SET last_seen = (SELECT at FROM scans WHERE id = ?1) WHERE id = ?2");
  Result<SqliteStatement> open = db.Prepare("INSERT INTO presence(camera_id, first_scan, last_scan) VALUES(?, ?, 0)");
  Result<SqliteStatement> count = db.Prepare("UPDATE scans SET cameras = ? WHERE id = ?");
  for (const auto* statement : {&end, &lastSeen, &open, &count}) {
    if (!*statement) return Failed(statement->GetError());
  }
  for (const auto& [identity, camera] : m_known) {
    // A camera without an open run has nothing to close: its last one ended at an earlier scan, or
    // it is new in this one.
    if (!camera.inPrevious || m_seen.contains(camera.id)) continue;
    end->Bind(1, m_previous).Bind(2, camera.id);
    if (const Status done = end->Run(); !done) return Failed(done.GetError());
    lastSeen->Bind(1, m_previous).Bind(2, camera.id);
    if (const Status done = lastSeen->Run(); !done) return Failed(done.GetError());
    // Gone, when the scan searched where it was seen: in MAC address order,
    // with its values when last seen.
    if (m_searched.contains(camera.interface) && !m_movedAway.contains(camera.id)) {
      m_marks.gone.push_back({identity.first, identity.second, camera.interface, camera.firstSeen, m_previousAt,
                              DecodeCameraValues(camera.record)});
    }
  }
  for (const std::int64_t id : m_arrived) {
    open->Bind(1, id).Bind(2, m_scan);
    if (const Status done = open->Run(); !done) return Failed(done.GetError());
  }
  count->Bind(1, m_cameras).Bind(2, m_scan);
  if (const Status counted = count->Run(); !counted) return Failed(counted.GetError());
  // Last, so that a failure in a step above leaves the scan's row, its changes and its runs
  // uncommitted together. The marks are then moved out, which makes End a call for once per
  // writer.
  if (const Status committed = m_transaction.Commit(); !committed) return Failed(committed.GetError());
  return Written{m_scan, std::move(m_marks)};
}

}  // namespace norvane

// The tool's memory of every camera it has seen: each scan and each command's
// outcome are written to the inventory file, and `inventory`, `history` and
// `diff` read it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "discovery/CameraListing.h"
#include "discovery/CameraTable.h"
#include "inventory/Inventory.h"

namespace norvane::cli {

struct CameraResult;

// The inventory file, opened when first needed. One that cannot be used is
// told once on standard error, and the tool goes on without memory.
class InventoryUse {
 public:
  // `path` empty: no inventory at all (--no-inventory). `readOnly`: for the
  // commands that only read it, which then work on a read-only file system.
  explicit InventoryUse(std::string path, bool readOnly = false) : m_path(std::move(path)), m_readOnly(readOnly) {}
  // Nothing when there is none, or it cannot be used (said once).
  Inventory* Get();
  // Says why an operation on the inventory failed; the tool goes on without it.
  void Tell(const Error& error);
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
  bool m_readOnly = false;
  std::optional<Inventory> m_inventory;
  bool m_tried = false;
  bool m_told = false;
};

// The rows of a scan, written as one scan of the inventory.
void RecordScan(InventoryUse& use, const CameraTable& table, const std::vector<int>& rows, std::int64_t durationMs);
// Cameras of a whole scan, written as one scan of the inventory.
void RecordSeen(InventoryUse& use, const std::vector<SeenCamera>& cameras, std::int64_t durationMs);
// What became of each camera of a command (`detail`: what it was sent).
void RecordResults(InventoryUse& use, const std::string& command, const std::string& detail,
                   const std::vector<CameraResult>& results);

// inventory: every camera ever seen (table, json, csv); `pruneBefore`
// forgets those not seen since.
int RunInventory(InventoryUse& use, ListingFormat format, std::optional<InventoryTime> pruneBefore);
// history MAC: the changes of a camera and the commands it received.
// With `auditPath` (may be empty: --no-audit), the audit log's records of the camera beside them.
int RunHistory(InventoryUse& use, ListingFormat format, const MacBytes& mac, const std::string& auditPath = {});

// audit: the audit log's records, those since `since` and of `mac` when given
// (table, json: one record a line as the log keeps them, csv).
int RunAudit(const std::string& auditPath, ListingFormat format, std::optional<InventoryTime> since,
             const std::optional<MacBytes>& mac);
// audit verify: exit 1 naming the first line that does not chain.
int RunAuditVerify(const std::string& auditPath);
// diff: the latest scan against the one before, the last one at or before
// `since`, or a saved scan list (`baselineText`, scan's JSON); exit 1 when
// anything differs.
int RunDiff(InventoryUse& use, ListingFormat format, std::optional<InventoryTime> since,
            const std::optional<std::string>& baselineText, const std::string& baselineName);

}  // namespace norvane::cli

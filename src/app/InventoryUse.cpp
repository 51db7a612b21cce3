// The window's memory of the scans before: each whole scan is written to the
// inventory on its keeper's thread, and the marks of what changed since come
// back to this thread for the table and the status line.
#include "app/NorvaneDlg.h"

#include <algorithm>
#include <memory>

namespace norvane {

void CNorvaneDlg::UseInventory(const std::string& path) {
  m_inventory.reset();
  m_inventoryProblem.clear();
  SetInventoryMarks({});
  if (path.empty() || m_destroyed) return;
  m_inventory = std::make_unique<InventoryKeeper>(m_loop, path,
                                                  [this, alive = std::weak_ptr<int>(m_alive)](const Error& error) {
                                                    if (alive.expired()) return;
                                                    m_inventoryProblem = error.Message() + "; going on without it";
                                                    SetInventoryMarks({});
                                                  });
}

std::string CNorvaneDlg::InventoryStatus() const {
  if (!m_inventoryProblem.empty()) return m_inventoryProblem;
  return m_inventoryMarks.Summary();
}

void CNorvaneDlg::OnScanStartedForInventory() {
  m_scanStart = std::chrono::steady_clock::now();
  ++m_scansStarted;
  m_scanSearches = 0;
  if (!m_inventoryMarks.Empty()) SetInventoryMarks({});
}

void CNorvaneDlg::RecordWholeScan() {
  // A scan ended early would tell of cameras gone that only had not answered
  // yet; one that kept the table lists cameras it has not heard.
  if (!m_inventory || !m_inventoryProblem.empty() || Scan().Use() != TableUse::kEmptyFirst ||
      m_scanSearches != SCAN_TICKS) {
    return;
  }
  auto copy = std::make_unique<ScanCopy>();
  copy->scan = m_scansStarted;
  copy->rows = m_table.RowCount();
  copy->order = m_table.OrderVersion();
  copy->cameras.reserve(static_cast<std::size_t>(copy->rows));
  for (const SearchedInterface& searched : LastScan().interfaces) copy->interfaces.push_back(searched.name);
  copy->at = InventoryNow();
  copy->durationMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_scanStart).count();
  m_scanCopy = std::move(copy);
  CopyScanRows();
}

void CNorvaneDlg::CopyScanRows() {
  constexpr int kRowsPerTurn = 500;  // some 6 ms
  if (!m_scanCopy || m_destroyed || !m_inventory) return;
  ScanCopy& copy = *m_scanCopy;
  // A scan started since, or a row deleted meanwhile: this copy would no longer be the scan's.
  if (copy.scan != m_scansStarted || m_table.RowCount() < copy.rows) {
    m_scanCopy.reset();
    return;
  }
  // Sorted meanwhile: the rows copied so far are at other indexes now.
  if (copy.order != m_table.OrderVersion()) {
    copy.order = m_table.OrderVersion();
    copy.nextRow = 0;
    copy.cameras.clear();
  }
  const int end = std::min(copy.rows, copy.nextRow + kRowsPerTurn);
  for (; copy.nextRow < end; ++copy.nextRow) {
    if (m_table.Row(copy.nextRow).answered) copy.cameras.push_back(SeenOf(m_table.Row(copy.nextRow)));
  }
  if (copy.nextRow < copy.rows) {
    m_loop.Post([this, alive = std::weak_ptr<int>(m_alive)] {
      if (!alive.expired()) CopyScanRows();
    });
    return;
  }
  const std::unique_ptr<ScanCopy> done = std::move(m_scanCopy);
  m_inventory->RecordScan(std::move(done->cameras), std::move(done->interfaces), done->at, done->durationMs,
                          [this, alive = std::weak_ptr<int>(m_alive), scan = m_scansStarted](Result<ScanMarks> marks) {
                            // A scan started since makes these marks stale.
                            if (alive.expired() || m_destroyed || scan != m_scansStarted || !marks) return;
                            SetInventoryMarks(std::move(*marks));
                          });
}

void CNorvaneDlg::SetInventoryMarks(ScanMarks marks) {
  m_inventoryMarks = std::move(marks);
  if (onInventoryMarks) onInventoryMarks();
  RequestStatusLine();
}

}  // namespace norvane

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
  copy->cameras.reserve(static_cast<std::size_t>(copy->rows));
  for (int row = 0; row < copy->rows; ++row) {
    const CameraRow& camera = m_table.Row(row);
    if (camera.answered) copy->cameras.emplace_back(camera.packet.Get(fields::macAddr), camera.origin.source);
  }
  std::vector<std::string> interfaces;
  for (const SearchedInterface& searched : LastScan().interfaces) interfaces.push_back(searched.name);
  const auto durationMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_scanStart).count();
  // A camera our own IP change moved is one camera at its new address, not a
  // camera gone and a new one.
  std::vector<InventoryMove> moves;
  for (const CommandMove& move : m_session.Marks().Moves()) {
    moves.push_back({FormatMacUpper(move.mac), FormatIpAddr(move.from), FormatIpAddr(move.to)});
  }
  m_inventory->BeginScan(std::move(interfaces), InventoryNow(), durationMs, std::move(moves));
  m_scanCopy = std::move(copy);
  CopyScanRows();
}

void CNorvaneDlg::CopyScanRows() {
  constexpr std::size_t kRowsPerPart = 500;  // some 6 ms
  // One part written while the next is read: never more waits at the keeper,
  // so the scan is never held whole on its way.
  constexpr int kPartsHandedOver = 2;
  if (!m_scanCopy || m_destroyed || !m_inventory) return;
  ScanCopy& copy = *m_scanCopy;
  // A scan started since, or a row deleted meanwhile: this copy would no
  // longer be the scan's. (A sort only moves the rows: each camera is found
  // by its MAC address and source.)
  if (copy.scan != m_scansStarted || m_table.RowCount() < copy.rows) {
    m_inventory->AbandonScan();
    m_scanCopy.reset();
    return;
  }
  if (copy.handedOver >= kPartsHandedOver) return;  // the keeper's word that it took one brings the next
  std::vector<SeenCamera> part;
  const std::size_t end = std::min(copy.cameras.size(), copy.next + kRowsPerPart);
  part.reserve(end - copy.next);
  for (; copy.next < end; ++copy.next) {
    const auto& [mac, source] = copy.cameras[copy.next];
    if (const int row = m_table.IndexOf(mac, source); row >= 0) part.push_back(SeenOf(m_table.Row(row)));
  }
  ++copy.handedOver;
  m_inventory->AddCameras(std::move(part), [this, alive = std::weak_ptr<int>(m_alive), scan = copy.scan] {
    if (alive.expired() || !m_scanCopy || m_scanCopy->scan != scan) return;
    --m_scanCopy->handedOver;
    CopyScanRows();
  });
  if (copy.next < copy.cameras.size()) {
    if (copy.handedOver < kPartsHandedOver) {
      m_loop.Post([this, alive = std::weak_ptr<int>(m_alive)] {
        if (!alive.expired()) CopyScanRows();
      });
    }
    return;
  }
  m_scanCopy.reset();
  m_inventory->EndScan([this, alive = std::weak_ptr<int>(m_alive), scan = m_scansStarted](Result<ScanMarks> marks) {
    // A scan started since makes these marks stale.
    if (alive.expired() || m_destroyed || scan != m_scansStarted || !marks) return;
    SetInventoryMarks(std::move(*marks));
  });
}

void CNorvaneDlg::SetInventoryMarks(ScanMarks marks) {
  m_inventoryMarks = std::move(marks);
  events.inventoryMarks.Emit();
  RequestStatusLine();
}

}  // namespace norvane

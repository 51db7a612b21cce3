// The window's use of the inventory, away from its user-interface thread: a
// worker thread opens the file, and for each whole scan reads what the
// inventory remembers, compares the scan with it and writes the scan. Each
// outcome is posted back to the loop's thread. A file that cannot be used is
// reported once; the keeper then does nothing more.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "base/Result.h"
#include "inventory/Inventory.h"
#include "inventory/ScanMarks.h"
#include "inventory/ScanWriter.h"
#include "ports/EventLoop.h"

namespace norvane {

class InventoryKeeper {
 public:
  // Given the marks to keep: they are moved, not copied, to the caller.
  using Done = std::function<void(Result<ScanMarks>)>;

  // Opens `path` on the worker at once, so that a file that cannot be used is
  // known before the first scan; `failed` (on the loop's thread) is told why.
  InventoryKeeper(EventLoop& loop, std::string path, std::function<void(const Error&)> failed);
  // Waits for the write under way (an SQLite transaction is not cut short) and joins the worker.
  ~InventoryKeeper();
  InventoryKeeper(const InventoryKeeper&) = delete;
  InventoryKeeper& operator=(const InventoryKeeper&) = delete;

  // A whole scan, handed over a few cameras at a time: BeginScan, then
  // AddCameras for each part, then EndScan, whose `done` runs on the loop's
  // thread with the marks of what the scan shows against the inventory (see
  // ScanWriter). `interfaces`: the names of those it searched on; `moves`:
  // the cameras our own commands gave another address. AbandonScan
  // drops a scan begun: nothing of it is written. Nothing is written when the
  // file could not be used. `taken` (may be empty) runs on the loop's thread
  // once the part is done with, written or not, so that a caller can hand
  // over the next without piling parts up.
  void BeginScan(std::vector<std::string> interfaces, InventoryTime at, std::int64_t durationMs,
                 std::vector<InventoryMove> moves = {});
  void AddCameras(std::vector<SeenCamera> cameras, std::function<void()> taken = {});
  void EndScan(Done done);
  void AbandonScan();
  // The same at once.
  void RecordScan(std::vector<SeenCamera> cameras, std::vector<std::string> interfaces, InventoryTime at,
                  std::int64_t durationMs, Done done);

  const std::string& Path() const { return m_path; }

 private:
  using Job = std::function<void()>;
  void Run(const std::stop_token& stop);
  void Enqueue(Job job);
  // On the worker: false (after `failed` was told, once) when the file cannot be used.
  bool Opened();
  void Fail(const Error& error);

  EventLoop& m_loop;
  std::string m_path;
  std::function<void(const Error&)> m_failed;
  // The worker's own.
  std::optional<Inventory> m_inventory;
  std::unique_ptr<ScanWriter> m_scan;  // the scan being written; after the inventory, which it writes to
  bool m_broken = false;

  std::mutex m_mutex;
  std::condition_variable_any m_wake;
  std::deque<Job> m_jobs;  // guarded by m_mutex
  std::jthread m_worker;   // last: it starts once everything above is made, and is joined first
};

}  // namespace norvane

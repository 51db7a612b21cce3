/*
 * Runs the inventory's work as queued jobs on one worker thread, so a slow disk or a wait for
 * another program's lock doesn't hold up the caller. Jobs run in the order queued, and m_inventory
 * is used only inside them; results and errors go back through m_loop. The first failure is final:
 * later scans are skipped and their `done` is not called.
 */
#include "inventory/InventoryKeeper.h"

#include <utility>

namespace norvane {

InventoryKeeper::InventoryKeeper(EventLoop& loop, std::string path, std::function<void(const Error&)> failed)
    : m_loop(loop),
      m_path(std::move(path)),
      m_failed(std::move(failed)),
      m_worker([this](const std::stop_token& stop) { Run(stop); }) {
  // Queued before any scan, so a file that can't be opened is reported without waiting for one.
  Enqueue([this] { (void)Opened(); });
}

InventoryKeeper::~InventoryKeeper() {
  m_worker.request_stop();
  m_wake.notify_all();
  if (m_worker.joinable()) m_worker.join();
}

void InventoryKeeper::Enqueue(Job job) {
  {
    const std::lock_guard lock(m_mutex);
    m_jobs.push_back(std::move(job));
  }
  m_wake.notify_all();
}

void InventoryKeeper::Run(const std::stop_token& stop) {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(m_mutex);
      // Wakes on a job or on the stop request; the jobs left at a stop are dropped.
      if (!m_wake.wait(lock, stop, [this] { return !m_jobs.empty(); })) return;
      job = std::move(m_jobs.front());
      m_jobs.pop_front();
    }
    // The lock is released by now, so Enqueue needn't wait for a long job.
    job();
  }
}

bool InventoryKeeper::Opened() {
  if (m_inventory) return true;
  if (m_broken) return false;
  Result<Inventory> opened = Inventory::Open(m_path);
  if (!opened) {
    Fail(opened.GetError());
    return false;
  }
  m_inventory.emplace(std::move(*opened));
  return true;
}

// Setting m_broken keeps Opened from trying again, so `failed` is posted at most once.
void InventoryKeeper::Fail(const Error& error) {
  if (m_broken) return;
  m_broken = true;
  m_inventory.reset();
  if (m_failed) m_loop.Post([failed = m_failed, error] { failed(error); });
}

void InventoryKeeper::RecordScan(std::vector<SeenCamera> cameras, std::vector<std::string> interfaces, InventoryTime at,
                                 std::int64_t durationMs, Done done) {
  Enqueue(
      [this, cameras = std::move(cameras), interfaces = std::move(interfaces), at, durationMs, done = std::move(done)] {
        if (!Opened()) return;
        // Must be read before the write below, after which the latest scan would be this one and
        // MarkScan would compare it with itself.
        const Result<InventoryMemory> memory = m_inventory->Memory();
        if (!memory) {
          Fail(memory.GetError());
          return;
        }
        ScanMarks marks = MarkScan(*memory, cameras, interfaces);
        if (const Result<std::int64_t> written = m_inventory->RecordScan(cameras, at, durationMs); !written) {
          Fail(written.GetError());
          return;
        }
        m_loop.Post([done, marks = std::move(marks)]() mutable { done(std::move(marks)); });
      });
}

}  // namespace norvane

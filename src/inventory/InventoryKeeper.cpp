/*
 * Runs the inventory's work as a queue of jobs on one worker thread. The public calls only add a
 * job and return; the worker takes the jobs in the order they came, so the parts of a scan arrive
 * between its begin and its end. The inventory, the open scan and m_broken are used by the jobs
 * alone and need no lock; the mutex guards just the queue. Marks and the first failure go back
 * through the loop.
 */
#include "inventory/InventoryKeeper.h"

#include <malloc.h>

#include <utility>

namespace norvane {

InventoryKeeper::InventoryKeeper(EventLoop& loop, std::string path, std::function<void(const Error&)> failed)
    : m_loop(loop),
      m_path(std::move(path)),
      m_failed(std::move(failed)),
      m_worker([this](const std::stop_token& stop) { Run(stop); }) {
  // The result can be ignored, as Opened reports a failure itself.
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
    // Run with the mutex released, so that a long write does not hold up a caller of Enqueue.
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

void InventoryKeeper::Fail(const Error& error) {
  if (m_broken) return;
  m_broken = true;
  m_scan.reset();  // written to the inventory: it goes first
  m_inventory.reset();
  // The post carries its own copies and does not touch the keeper, which may be gone by the time
  // it runs.
  if (m_failed) m_loop.Post([failed = m_failed, error] { failed(error); });
}

void InventoryKeeper::BeginScan(std::vector<std::string> interfaces, InventoryTime at, std::int64_t durationMs,
                                std::vector<InventoryMove> moves) {
  Enqueue([this, interfaces = std::move(interfaces), at, durationMs, moves = std::move(moves)]() mutable {
    m_scan.reset();  // one begun and never ended is dropped
    if (!Opened()) return;
    Result<std::unique_ptr<ScanWriter>> begun = ScanWriter::Begin(*m_inventory, at, durationMs, std::move(interfaces),
                                                                  moves);
    if (!begun) return Fail(begun.GetError());
    m_scan = std::move(*begun);
  });
}

void InventoryKeeper::AddCameras(std::vector<SeenCamera> cameras, std::function<void()> taken) {
  Enqueue([this, cameras = std::move(cameras), taken = std::move(taken)] {
    if (m_scan) {
      if (const Status added = m_scan->Add(cameras); !added) {
        m_scan.reset();
        Fail(added.GetError());
      }
    }
    // Posted even when no scan is open: a caller that waits for it before handing over the next
    // part would otherwise stall.
    if (taken) m_loop.Post(taken);
  });
}

void InventoryKeeper::EndScan(Done done) {
  Enqueue([this, done = std::move(done)] {
    // `done` is not called in this case, nor when End fails: the caller learns of a failure
    // through `failed` alone.
    if (!m_scan) return;
    Result<ScanWriter::Written> written = m_scan->End();
    // Released before the trim, so that the memory the writer held can go back too.
    m_scan.reset();
    // What the write of 20,000 cameras took (some 20 MiB) was freed on this
    // thread's own heap, which keeps it from the system unless asked.
    ::malloc_trim(0);
    if (!written) return Fail(written.GetError());
    m_loop.Post([done, marks = std::move(written->marks)]() mutable { done(std::move(marks)); });
  });
}

void InventoryKeeper::AbandonScan() {
  Enqueue([this] { m_scan.reset(); });
}

void InventoryKeeper::RecordScan(std::vector<SeenCamera> cameras, std::vector<std::string> interfaces, InventoryTime at,
                                 std::int64_t durationMs, Done done) {
  // No moves are passed, so a camera that changed its address is taken for another one.
  BeginScan(std::move(interfaces), at, durationMs);
  AddCameras(std::move(cameras));
  EndScan(std::move(done));
}

}  // namespace norvane

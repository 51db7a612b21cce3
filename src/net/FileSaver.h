// Saves files away from the loop's thread: the contents are made and written
// (atomically, flushed to the disk) on a thread of the saver's own, one file
// at a time, and the loop's thread is told how each save ended. A save of a
// list of thousands of cameras, or a disk slow to flush, then never holds the
// window up.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "base/Result.h"
#include "ports/EventLoop.h"

namespace norvane {

// What a save asked for while another is under way is told.
inline Error SaveUnderWay() { return MakeError(ErrorCode::kBusy, "A save is under way"); }

class FileSaver {
 public:
  using Contents = std::function<std::string()>;
  using Done = std::function<void(const Status&)>;

  explicit FileSaver(EventLoop& loop) : m_loop(loop) {}
  // Waits for the save under way: a file is never left half made.
  ~FileSaver();
  FileSaver(const FileSaver&) = delete;
  FileSaver& operator=(const FileSaver&) = delete;

  // Loop's thread: makes `contents()` and writes it to `path` on the saver's
  // thread, then runs `done` on the loop's thread with the outcome (the error
  // names `path` with the system's reason). `contents` runs on the other
  // thread: it must own what it reads. Refused (kBusy) while a save is under way.
  Status Save(std::string path, Contents contents, Done done);
  // From the call to Save until `done` has run.
  bool Saving() const { return m_saving; }

 private:
  EventLoop& m_loop;
  bool m_saving = false;  // the loop's thread's own
  std::jthread m_worker;
  // The posted outcome finds the saver gone through this.
  std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

}  // namespace norvane

#include "net/FileSaver.h"

#include "net/AtomicFile.h"

namespace norvane {

FileSaver::~FileSaver() {
  if (m_worker.joinable()) m_worker.join();
}

Status FileSaver::Save(std::string path, Contents contents, Done done) {
  if (m_saving) return SaveUnderWay();
  // The thread of the save before has told its outcome: it has only to end.
  if (m_worker.joinable()) m_worker.join();
  m_saving = true;
  m_worker = std::jthread([this, path = std::move(path), contents = std::move(contents), done = std::move(done),
                           alive = std::weak_ptr<int>(m_alive)] {
    Status saved = WriteFileAtomically(path, contents());
    m_loop.Post([this, alive, done, saved = std::move(saved)] {
      if (!alive.lock()) return;
      m_saving = false;
      if (done) done(saved);
    });
  });
  return {};
}

}  // namespace norvane

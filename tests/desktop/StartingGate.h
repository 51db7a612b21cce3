// Holds programs at their start until all of them are there, then lets them go
// together, so that "started at the same moment" means the same moment: left
// alone, two programs reach their first lines of main several milliseconds
// apart, far more than a window in which a start-up race could show. Each
// program reads its offscreen screen settings (QT_QPA_PLATFORM=
// offscreen:configfile=PATH) from a named pipe of its own while Qt starts up;
// opening a pipe for reading waits for a writer, and reading the whole text
// waits until the writer closes it.
#pragma once

#include <QString>
#include <vector>

#include "net/UniqueFd.h"

namespace norvane::testing {

class StartingGate {
 public:
  // Makes one pipe per program in `folder`.
  StartingGate(const QString& folder, int programs);

  bool IsValid() const { return m_valid; }
  // The QT_QPA_PLATFORM value that makes program `index` wait at the gate.
  QString PlatformFor(int index) const;
  // True once every program is reading its pipe (they keep waiting for Open).
  bool AllWaiting();
  // Hands every program its settings, all at once; false when one could not be written.
  bool Open();

 private:
  std::vector<QString> m_pipes;
  std::vector<UniqueFd> m_writers;
  bool m_valid = true;
};

}  // namespace norvane::testing

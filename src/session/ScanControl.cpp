#include "session/ScanControl.h"

namespace norvane {

Status ScanControl::StartWith(TableUse use) {
  m_starting = true;
  Status started = m_scan.Start(use);
  m_starting = false;
  return started;
}

Status ScanControl::Start() {
  EndBackground();
  if (m_scan.IsScanning()) return {};
  // While a batch runs its cameras' rows show their progress: they stay.
  return StartWith(m_batch.IsRunning() ? TableUse::kRefresh : TableUse::kEmptyFirst);
}

Status ScanControl::StartOrStop() {
  if (Scanning()) {
    m_scan.Stop();
    return {};
  }
  return Start();
}

Status ScanControl::StartBackground() {
  if (m_scan.IsScanning()) return {};
  return StartWith(TableUse::kLeaveAlone);
}

void ScanControl::EndBackground() {
  if (Background()) m_scan.Finish();
}

}  // namespace norvane

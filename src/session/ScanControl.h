// Who may scan when. A scan the operator or a command starts takes the table:
// emptied first, or refreshed in place while an update batch follows its
// cameras in their rows. The firmware proof's own searches (between the
// operator's scans, while a camera that wrote its image has yet to come back)
// leave the table alone and give way to any other scan at once; for everyone
// but the proof there is no scan while they run.
#pragma once

#include "base/Result.h"
#include "discovery/ScanCycle.h"
#include "update/UpdateBatch.h"

namespace norvane {

class ScanControl {
 public:
  ScanControl(ScanCycle& scan, const UpdateBatch& batch) : m_scan(scan), m_batch(batch) {}

  // A scan that takes the table, after ending the proof's own search if one runs.
  Status Start();
  // What the START SCAN button does: stops a running scan, or starts one.
  Status StartOrStop();
  // The proof's own search, when nothing scans.
  Status StartBackground();
  // Ends the proof's own search at once, if it runs.
  void EndBackground();

  // A scan that takes the table runs (the proof's own searches aside).
  bool Scanning() const { return m_scan.IsScanning() && !Background(); }
  // The proof's own search runs.
  bool Background() const { return m_scan.IsScanning() && m_scan.Use() == TableUse::kLeaveAlone; }
  // Inside Start or StartBackground: the end of a scan that could not start is told then.
  bool Starting() const { return m_starting; }

 private:
  Status StartWith(TableUse use);

  ScanCycle& m_scan;
  const UpdateBatch& m_batch;
  bool m_starting = false;
};

}  // namespace norvane

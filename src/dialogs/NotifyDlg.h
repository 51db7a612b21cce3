// The yes/no confirmation before an update, a reboot or a factory reset, with
// the number of selected cameras. Before an update it also shows the image
// (name, size, SHA-256) and lets the operator choose how the update rolls out.
#pragma once

#include <string>

#include "ports/DialogControls.h"

namespace norvane {

enum class NotifyMode { kUpdate = 0, kCancelUpdate = 1, kReboot = 2, kFactory = 3 };

class CNotifyDlg {
 public:
  static constexpr int IDC_QUESTION = 1039;
  static constexpr int IDC_COUNT = 1040;
  // The question the window template carries, kept for modes without a text.
  static constexpr const char* kTemplateQuestion = "Do you want cancel Updates?";

  // The update confirmation's own controls.
  static constexpr int IDC_IMAGE = 1081;
  static constexpr int IDC_SHA256 = 1082;
  static constexpr int IDC_PARALLEL = 1083;      // cameras at a time: a number, or empty / "All"
  static constexpr int IDC_CANARY = 1084;        // one camera first
  static constexpr int IDC_MAX_FAILURES = 1085;  // stop after failures: a number, or empty / "None"

  int m_nSelectedCount = 0;
  NotifyMode m_mode = NotifyMode::kUpdate;

  // Shown before an update: "fw.bin, 8388608 bytes (8.0 MiB)" and the hex digest.
  std::string m_imageText;
  std::string m_imageSha256;
  // The rollout, as shown and as the operator leaves it: 0 for all at once and
  // for no failure limit.
  int m_parallel = 0;
  bool m_canary = false;
  int m_maxFailures = 0;

  void OnInitDialog(DialogControls& controls);
  // Reads the rollout choices when the operator says yes. A field that holds
  // no positive number counts as empty (all at once, no limit).
  void OnApply(const DialogControls& controls);
};

}  // namespace norvane

// The yes/no confirmation before an update, a reboot or a factory reset, with
// the number of selected cameras.
#pragma once

#include "ports/DialogControls.h"

namespace norvane {

enum class NotifyMode { kUpdate = 0, kCancelUpdate = 1, kReboot = 2, kFactory = 3 };

class CNotifyDlg {
 public:
  static constexpr int IDC_QUESTION = 1039;
  static constexpr int IDC_COUNT = 1040;
  // The question the window template carries, kept for modes without a text.
  static constexpr const char* kTemplateQuestion = "Do you want cancel Updates?";

  int m_nSelectedCount = 0;
  NotifyMode m_mode = NotifyMode::kUpdate;

  void OnInitDialog(DialogControls& controls);
};

}  // namespace norvane

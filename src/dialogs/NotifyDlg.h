// The yes/no confirmation before an update, a reboot or a factory reset, with
// the number of selected cameras.
#pragma once

#include "dialogs/DialogControls.h"

namespace norvane {

inline constexpr int NOTIFY_UPDATE = 0;
inline constexpr int NOTIFY_CANCEL_UPDATE = 1;
inline constexpr int NOTIFY_REBOOT = 2;
inline constexpr int NOTIFY_FACTORY = 3;

class CNotifyDlg {
 public:
  static constexpr int IDC_QUESTION = 1039;
  static constexpr int IDC_COUNT = 1040;
  // The question the window template carries, kept for modes without a text.
  static constexpr const char* kTemplateQuestion = "Do you want cancel Updates?";

  int m_nSelectedCount = 0;
  int m_nMode = 0;

  void OnInitDialog(DialogControls& controls);
};

}  // namespace norvane

// The mode select dialog's logic: an ON/OFF choice for DHCP or Auto-IP.
#pragma once

#include "ports/DialogControls.h"

namespace norvane {

enum class SelectMode { kDhcp = 0, kAutoIp = 1 };

class CSelectDlg {
 public:
  static constexpr int IDC_MODE_LABEL = 1042;
  static constexpr int IDC_COUNT = 1043;
  static constexpr int IDC_ON = 1044;
  static constexpr int IDC_OFF = 1045;

  bool m_initialized = false;
  int m_nSelectedCount = 0;
  SelectMode m_mode = SelectMode::kDhcp;
  bool m_on = false;  // the choice: ON or OFF

  // Refused (false, nothing changed) once the dialog has been initialised.
  bool SetParams(int count, SelectMode mode, bool on);
  void OnInitDialog(DialogControls& controls);
  // One of the two radio buttons was clicked.
  void OnRadioClicked(const DialogControls& controls);
};

}  // namespace norvane

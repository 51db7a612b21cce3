// The mode select dialog's logic: an ON/OFF choice for DHCP or Auto-IP.
#pragma once

#include "dialogs/DialogControls.h"

namespace norvane {

inline constexpr int MODE_DHCP = 0;
inline constexpr int MODE_AUTO_IP = 1;

class CSelectDlg {
 public:
  static constexpr int IDC_MODE_LABEL = 1042;
  static constexpr int IDC_COUNT = 1043;
  static constexpr int IDC_ON = 1044;
  static constexpr int IDC_OFF = 1045;

  int m_bInitialized = 0;
  int m_nSelectedCount = 0;
  int m_nMode = 0;
  int m_nChoice = 0;  // 1 = ON, 0 = OFF

  // Refused (false, nothing changed) once the dialog has been initialised.
  bool SetParams(int count, int mode, int choice);
  void OnInitDialog(DialogControls& controls);
  // One of the two radio buttons was clicked.
  void OnRadioClicked(const DialogControls& controls);
};

}  // namespace norvane

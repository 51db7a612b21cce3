// The mode select dialog's logic: an ON/OFF choice for DHCP or Auto-IP,
// preset from the selected cameras. When they differ it is "mixed": neither
// choice is preset and Apply waits for one, so the operator never switches a
// camera to a state nobody chose.
#pragma once

#include <optional>

#include "ports/DialogControls.h"

namespace norvane {

enum class SelectMode { kDhcp = 0, kAutoIp = 1 };

class CSelectDlg {
 public:
  static constexpr int IDC_MODE_LABEL = 1042;
  static constexpr int IDC_COUNT = 1043;
  static constexpr int IDC_ON = 1044;
  static constexpr int IDC_OFF = 1045;
  static constexpr int IDC_MIXED = 1046;  // says that the selected cameras differ
  static constexpr int IDC_APPLY = 1;

  bool m_initialized = false;
  int m_nSelectedCount = 0;
  SelectMode m_mode = SelectMode::kDhcp;
  bool m_on = false;     // the choice: ON or OFF
  bool m_mixed = false;  // the selected cameras differ and nothing is chosen yet

  // `on`: the state the selected cameras share, none when they differ.
  // Refused (false, nothing changed) once the dialog has been initialised.
  bool SetParams(int count, SelectMode mode, std::optional<bool> on);
  void OnInitDialog(DialogControls& controls);
  // One of the two radio buttons was clicked: that is the choice.
  void OnRadioClicked(DialogControls& controls);
  // Whether Apply has a choice to send: the operator's, or the one state of every selected camera.
  bool HasChoice() const { return !m_mixed; }
};

}  // namespace norvane

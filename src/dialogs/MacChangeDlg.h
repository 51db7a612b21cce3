// The MAC change dialog without its window. The field opens on the camera's
// MAC (kSecondTemplate instead when that is all 00 or all FF), a click on the
// group box replaces it with a template, and Apply parses it into newMacAddr.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "discovery/CameraPacket.h"
#include "ports/DialogControls.h"

namespace norvane {

class CMacChangeDlg {
 public:
  static constexpr int IDC_COUNT = 1048;
  static constexpr int IDC_MAC_EDIT = 1049;
  static constexpr int IDC_EXT_MAC_CHECK = 1050;
  static constexpr int IDC_GROUP_CHECK = 1051;
  static constexpr std::string_view kFirstTemplate = "0A:5C:E3:0A:0F:FF";
  static constexpr std::string_view kSecondTemplate = "1E:94:B7:DF:FF:FF";

  int m_nSelectedCount = 0;
  CameraPacket m_packet;

  void OnInitDialog(DialogControls& controls);
  // Runs after the click has toggled the box: checked shows kSecondTemplate, unchecked kFirstTemplate.
  void OnGroupCheckClicked(DialogControls& controls);
  void OnApply(const DialogControls& controls);

  // "0A:5C:E3:..." to six bytes; groups that are not there give 0, nothing is rejected.
  static MacBytes MacTextToBytes(std::string_view text);
  // "5C" to 0x5C. Empty gives 0, a lone digit its own value, a non-hex character counts as 0.
  static std::uint8_t HexPairToByte(std::string_view pair);
};

}  // namespace norvane

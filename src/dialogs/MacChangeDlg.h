// The MAC change dialog's logic: starts from the camera's own MAC address (or
// a template for an all-zero or all-FF one), swaps in one of two templates by
// a check box, and on Apply writes the field's six groups into newMacAddr.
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
  // The group check box was clicked; its state is read after the click.
  void OnGroupCheckClicked(DialogControls& controls);
  void OnApply(const DialogControls& controls);

  // "hh:hh:hh:hh:hh:hh" into six bytes; a missing group reads as 0.
  static MacBytes MacTextToBytes(std::string_view text);
  // Two hexadecimal digits to a byte; an empty group gives 0.
  static std::uint8_t HexPairToByte(std::string_view pair);
};

}  // namespace norvane

/*
 * Carries a MAC address from m_packet into an edit box and back: opening formats macAddr as text,
 * and Apply parses whatever the box then holds into newMacAddr.
 */
#include "dialogs/MacChangeDlg.h"

#include "discovery/CameraText.h"

namespace norvane {

void CMacChangeDlg::OnInitDialog(DialogControls& controls) {
  controls.SetText(IDC_COUNT, std::to_string(m_nSelectedCount));
  controls.Show(IDC_EXT_MAC_CHECK, false);
  controls.SetChecked(IDC_GROUP_CHECK, false);
  std::string text = FormatMacUpper(m_packet.Get(fields::macAddr));
  // The comparison is on text, so it relies on FormatMacUpper giving upper-case pairs separated by
  // colons.
  if (text == "00:00:00:00:00:00" || text == "FF:FF:FF:FF:FF:FF") text = kSecondTemplate;
  controls.SetText(IDC_MAC_EDIT, text);
}

void CMacChangeDlg::OnGroupCheckClicked(DialogControls& controls) {
  controls.SetText(IDC_MAC_EDIT, controls.IsChecked(IDC_GROUP_CHECK) ? kSecondTemplate : kFirstTemplate);
}

void CMacChangeDlg::OnApply(const DialogControls& controls) {
  m_packet.Set(fields::newMacAddr, MacTextToBytes(controls.GetText(IDC_MAC_EDIT)));
}

MacBytes CMacChangeDlg::MacTextToBytes(std::string_view text) {
  MacBytes mac{};
  for (std::size_t i = 0; i < mac.size(); ++i) {
    const std::size_t colon = text.find(':');
    mac[i] = HexPairToByte(text.substr(0, colon));
    // After the last colon the text becomes empty, so the remaining bytes are 0: "0A:5C" gives 0A
    // 5C 00 00 00 00.
    text = colon == std::string_view::npos ? std::string_view() : text.substr(colon + 1);
  }
  return mac;
}

std::uint8_t CMacChangeDlg::HexPairToByte(std::string_view pair) {
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
  };
  if (pair.empty()) return 0;
  if (pair.size() == 1) return static_cast<std::uint8_t>(digit(pair[0]));
  // "5C" is 16 * 5 + 12 = 92; characters after the second are ignored.
  return static_cast<std::uint8_t>(16 * digit(pair[0]) + digit(pair[1]));
}

}  // namespace norvane

/*
 * Carries one camera record through the dialog: OnInitDialog shows it, edits refresh only the
 * preview of who gets which address, and OnApply reads the controls back into the same record. The
 * typed address goes into newIpAddr, so ipAddr still holds the camera's present address. With
 * several cameras the typed address is the start of a range or the one address for all, as
 * m_continuous says.
 */
#include "dialogs/IpChangeDlg.h"

#include "base/Addresses.h"
#include "base/TextNumbers.h"
#include "discovery/CameraText.h"
#include "discovery/ShownPhrases.h"

namespace norvane {

bool CIpChangeDlg::OnInitDialog(DialogControls& controls) {
  controls.SetText(IDC_COUNT, std::to_string(m_nSelectedCount));
  controls.SetText(IDC_IP_ADDR, FormatIpAddr(m_packet.Get(fields::ipAddr)));
  controls.SetText(IDC_GATEWAY, FormatIpAddr(m_packet.Get(fields::gateway)));
  controls.SetText(IDC_NET_MASK, FormatIpAddr(m_packet.Get(fields::netMask)));
  controls.SetText(IDC_DNS1, FormatIpAddr(m_packet.Get(fields::dns1)));
  controls.SetText(IDC_DNS2, FormatIpAddr(m_packet.Get(fields::dns2)));
  controls.Show(IDC_MODE_LIST, false);
  controls.Show(IDC_TARGETS, !m_targets.empty());
  // A suggestion is one address, so it is offered for a single camera only.
  const bool suggest = m_suggestion && m_nSelectedCount <= 1;
  controls.SetText(IDC_SUGGESTION, suggest ? m_suggestion->text : std::string());
  controls.Show(IDC_SUGGESTION, suggest);
  controls.Show(IDC_USE_SUGGESTION, suggest);
  if (m_nSelectedCount <= 1) {
    OnAddressEdited(controls);
    m_modeEntries = {"Set Just One Ip"};
    controls.Enable(IDC_MODE_LIST, false);
    return false;
  }
  m_modeEntries = {"Continuous", "Static"};
  // Set before the preview is made, because TargetLines reads it to choose between a range and one
  // shared address.
  m_continuous = true;
  OnAddressEdited(controls);
  // Hidden for several cameras: PlanIpChange then keeps each camera's own mask instead of the
  // dialog's.
  for (int id : {IDC_NET_MASK_LABEL, IDC_DNS1_LABEL, IDC_DNS2_LABEL, IDC_NET_MASK, IDC_DNS1, IDC_DNS2}) {
    controls.Show(id, false);
  }
  return true;
}

std::vector<std::string> CIpChangeDlg::TargetLines(std::string_view typedAddress) const {
  const int count = static_cast<int>(m_targets.size());
  if (count == 0) return {};
  // A single camera is named with the address stored in its target, so this line does not follow
  // the typing.
  if (count == 1) return {Phrases().changesCamera(m_targets.front().mac, FormatIpAddr(m_targets.front().address))};
  const Ipv4Octets first = IpTextToAddr(typedAddress);
  auto given = [&](int k) { return m_continuous ? ConsecutiveAddress(first, k) : first; };
  std::vector<std::string> lines = {
      Phrases().camerasGetRange(count, FormatIpAddr(given(0)), FormatIpAddr(given(count - 1)))};
  // Naming all but one would leave a line to say "and 1 more": name that one too.
  const int named = count <= kNamedTargets + 1 ? count : kNamedTargets;
  for (int k = 0; k < named; ++k) {
    lines.push_back(m_targets[static_cast<std::size_t>(k)].mac + " \u2192 " + FormatIpAddr(given(k)));
  }
  // The rest is at least two here, since a single one left over was named above.
  if (named < count) lines.push_back(Phrases().andMore(count - named));
  return lines;
}

std::string CIpChangeDlg::TargetText(std::string_view typedAddress) const {
  std::string text;
  // The line break goes before each line but the first, so the text does not end in one; no
  // targets give an empty text.
  for (const std::string& line : TargetLines(typedAddress)) text += (text.empty() ? "" : "\n") + line;
  return text;
}

void CIpChangeDlg::OnAddressEdited(DialogControls& controls) const {
  controls.SetText(IDC_TARGETS, TargetText(controls.GetText(IDC_IP_ADDR)));
}

void CIpChangeDlg::OnApply(const DialogControls& controls) {
  // All five are read, hidden or not: with several cameras the hidden ones still hold what OnInitDialog put there.
  m_packet.Set(fields::newIpAddr, IpTextToAddr(controls.GetText(IDC_IP_ADDR)));
  m_packet.Set(fields::gateway, IpTextToAddr(controls.GetText(IDC_GATEWAY)));
  m_packet.Set(fields::netMask, IpTextToAddr(controls.GetText(IDC_NET_MASK)));
  m_packet.Set(fields::dns1, IpTextToAddr(controls.GetText(IDC_DNS1)));
  m_packet.Set(fields::dns2, IpTextToAddr(controls.GetText(IDC_DNS2)));
}

// Fills in address and mask only; the gateway and DNS servers stay as they are. Nothing reaches
// m_packet until OnApply.
void CIpChangeDlg::OnUseSuggestion(DialogControls& controls) const {
  if (!m_suggestion) return;
  controls.SetText(IDC_IP_ADDR, FormatIpAddr(m_suggestion->address));
  controls.SetText(IDC_NET_MASK, FormatIpAddr(m_suggestion->mask));
}

// Takes four parts split at the dots and ignores what follows the fourth: "10.0.0.5.9" gives
// 10.0.0.5. The cast keeps the low eight bits of a part, so one read as 300 becomes 44.
Ipv4Octets CIpChangeDlg::IpTextToAddr(std::string_view text) {
  Ipv4Octets address{};
  for (std::size_t i = 0; i < address.size(); ++i) {
    const std::size_t dot = text.find('.');
    const std::string_view part = text.substr(0, dot);
    address[i] = static_cast<std::uint8_t>(DecimalTextToInt(part));
    // After the last dot the text is emptied, so the parts still missing are read from an empty
    // string.
    text = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  }
  return address;
}

std::pair<PixelRect, PixelRect> CIpChangeDlg::CompactButtonRects(const PixelRect& client, int applyWidth,
                                                                 int applyHeight, int cancelWidth, int cancelHeight) {
  // Puts the buttons side by side around the centre, 4 pixels apart and 10 above the bottom edge.
  // In a client area 300 wide and 200 high, an 80 by 24 apply button spans 68 to 148 across and
  // 166 to 190 down, and cancel starts at 152.
  const int centre = (client.left + client.right) / 2;
  const int bottom = client.bottom - 10;
  const PixelRect apply{centre - 2 - applyWidth, bottom - applyHeight, centre - 2, bottom};
  const PixelRect cancel{centre + 2, bottom - cancelHeight, centre + 2 + cancelWidth, bottom};
  return {apply, cancel};
}

}  // namespace norvane

// The IP change dialog's logic: shows the first selected camera's addresses,
// and on Apply writes the five address fields of its copy of that camera's
// record. With several cameras it takes the compact form (address and gateway
// only) and asks for consecutive addresses.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "discovery/CameraPacket.h"
#include "ports/DialogControls.h"

namespace norvane {

struct PixelRect {
  int left, top, right, bottom;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const PixelRect&) const = default;
};

class CIpChangeDlg {
 public:
  static constexpr int IDC_COUNT = 1026;
  static constexpr int IDC_MODE_LIST = 1028;
  // The address rows top to bottom: address, gateway, net mask, DNS 1, DNS 2.
  static constexpr int IDC_IP_ADDR = 1025;
  static constexpr int IDC_GATEWAY = 1030;
  static constexpr int IDC_NET_MASK = 1032;
  static constexpr int IDC_DNS1 = 1031;
  static constexpr int IDC_DNS2 = 1033;
  static constexpr int IDC_NET_MASK_LABEL = 1035;
  static constexpr int IDC_DNS1_LABEL = 1036;
  static constexpr int IDC_DNS2_LABEL = 1037;
  // Under the address rows: a suggested free address and the button that takes it.
  static constexpr int IDC_SUGGESTION = 1070;
  static constexpr int IDC_USE_SUGGESTION = 1071;
  // Height of the window in its compact form.
  static constexpr int kCompactHeightPx = 175;

  bool m_continuous = false;  // several cameras: consecutive addresses
  int m_nSelectedCount = 0;
  CameraPacket m_packet;
  // Entries of the address-mode list, which stays hidden.
  std::vector<std::string> m_modeEntries;

  // A free address in the subnet of the interface the camera was seen on,
  // offered when the one camera is outside that subnet; taken only by a click.
  struct Suggestion {
    std::string text;  // "Free in eth0's subnet: 10.0.0.7"
    Ipv4Octets address{};
    Ipv4Octets mask{};  // the interface's
  };
  std::optional<Suggestion> m_suggestion;

  // Fills the controls; true when the compact form applies (two or more cameras).
  bool OnInitDialog(DialogControls& controls);
  // Writes the five address controls into m_packet.
  void OnApply(const DialogControls& controls);
  // The "Use" button: puts the suggested address and the interface's mask in their fields.
  void OnUseSuggestion(DialogControls& controls) const;

  // Dotted text to address bytes: up to four parts, each converted like a
  // decimal integer (blanks and a sign allowed, 0 without digits), the first
  // part into the first byte; a missing part reads as 0.
  static Ipv4Octets IpTextToAddr(std::string_view text);

  // Where Apply and Cancel go in the compact form: side by side, 2 px either
  // side of the client area's centre, 10 px above its bottom.
  static std::pair<PixelRect, PixelRect> CompactButtonRects(const PixelRect& client, int applyWidth, int applyHeight,
                                                            int cancelWidth, int cancelHeight);
};

}  // namespace norvane

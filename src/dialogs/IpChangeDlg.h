// The IP change dialog without its window. It opens on a copy of the first
// selected camera's record and Apply writes the edited addresses back into that
// copy. For several cameras only address and gateway are offered, and the
// cameras are to get consecutive addresses.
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
  // In screen order, top to bottom; note that the ids do not ascend.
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
  // Under them: the cameras the change is for and the address each will get.
  static constexpr int IDC_TARGETS = 1072;
  // Of several cameras this many are named one by one; more are counted.
  static constexpr int kNamedTargets = 4;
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

  // A selected camera, in the order the cameras get their addresses.
  struct Target {
    std::string mac;       // "02:4E:56:00:00:01"
    Ipv4Octets address{};  // its address now
  };
  std::vector<Target> m_targets;

  // Fills the controls; true when the compact form applies (two or more cameras).
  bool OnInitDialog(DialogControls& controls);
  // Writes the five address controls into m_packet.
  void OnApply(const DialogControls& controls);
  // The names of m_targets with what each gets when `typedAddress` is the
  // address field's text: one camera's MAC and present address; for several
  // the range of addresses, then each camera and its address (the first
  // kNamedTargets of more, with a count of the rest). Empty without targets.
  std::vector<std::string> TargetLines(std::string_view typedAddress) const;
  // The same lines as one text, a line each.
  std::string TargetText(std::string_view typedAddress) const;
  // Names the targets again for the address field's new text.
  void OnAddressEdited(DialogControls& controls) const;
  // The "Use" button: puts the suggested address and the interface's mask in their fields.
  void OnUseSuggestion(DialogControls& controls) const;

  // "a.b.c.d" to four bytes, leniently: each part goes through DecimalTextToInt
  // and keeps its low byte; missing or empty parts give 0.
  static Ipv4Octets IpTextToAddr(std::string_view text);

  // Apply and Cancel in the compact form: a 4 px gap centred in the client
  // area, both bottoms 10 px up from its bottom edge.
  static std::pair<PixelRect, PixelRect> CompactButtonRects(const PixelRect& client, int applyWidth, int applyHeight,
                                                            int cancelWidth, int cancelHeight);
};

}  // namespace norvane

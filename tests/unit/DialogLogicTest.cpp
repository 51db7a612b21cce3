/*
 * Tests the dialogs' logic without a window, on fake controls. A test sets a dialog's parameters,
 * calls OnInitDialog to fill the controls, changes them as a user would, calls the matching
 * handler and then reads the controls or the dialog's members. OnInitDialog has to come before the
 * handlers, because they read back the controls it fills. The IP and MAC dialogs take a camera's
 * packet and, on Apply, write the typed values into it, leaving the camera's present address as it
 * was. Reading an address and placing the compact form's buttons need no dialog object and are
 * tested as plain functions.
 */
#include <gtest/gtest.h>

#include "CameraRecords.h"
#include "FakeDialogs.h"
#include "discovery/CameraText.h"

namespace norvane::testing {
namespace {

// A mode outside the named ones, here 7, leaves the question alone but still fills in the count.
// Counts are shown as given, so 0 and -2 appear as "0" and "-2".
TEST(NotifyDialog, QuestionByModeAndTheCount) {
  const struct {
    NotifyMode mode;
    int count;
    const char* question;  // nullptr: the template's text stays
    const char* countText;
  } cases[] = {
      {NotifyMode::kUpdate, 3, "Do you want to run update?", "3"},
      {NotifyMode::kCancelUpdate, 1, "Do you want to cancel update?", "1"},
      {NotifyMode::kReboot, 2, "Do you want to reboot?", "2"},
      {NotifyMode::kFactory, 5, "Do you want to factory set ?", "5"},
      {static_cast<NotifyMode>(7), 4, nullptr, "4"},
      {NotifyMode::kReboot, 0, "Do you want to reboot?", "0"},
      {NotifyMode::kReboot, -2, "Do you want to reboot?", "-2"},
  };
  for (const auto& c : cases) {
    CNotifyDlg dlg;
    dlg.m_mode = c.mode;
    dlg.m_nSelectedCount = c.count;
    FakeDialogControls controls;
    dlg.OnInitDialog(controls);
    // Counting the key tells a text never written from an empty one. Reading it with [] first
    // would insert an entry and hide the difference.
    EXPECT_EQ(controls.texts.count(CNotifyDlg::IDC_QUESTION), c.question ? 1u : 0u) << static_cast<int>(c.mode);
    if (c.question) {
      EXPECT_EQ(controls.texts[CNotifyDlg::IDC_QUESTION], c.question);
    }
    EXPECT_EQ(controls.texts[CNotifyDlg::IDC_COUNT], c.countText);
  }
}

// A mode outside the named ones, here 5, only costs the label: the preset and the count are still
// filled in.
TEST(SelectDialog, LabelAndPresetFollowTheParameters) {
  const struct {
    SelectMode mode;
    bool choice;
    const char* label;  // nullptr: the template's text stays
    bool onChecked;
  } cases[] = {{SelectMode::kDhcp, true, "DHCP Mode :", true},
               {SelectMode::kAutoIp, false, "Auto IP Mode :", false},
               {static_cast<SelectMode>(5), true, nullptr, true},
               {SelectMode::kDhcp, false, "DHCP Mode :", false}};
  for (const auto& c : cases) {
    CSelectDlg dlg;
    ASSERT_TRUE(dlg.SetParams(3, c.mode, c.choice));
    FakeDialogControls controls;
    dlg.OnInitDialog(controls);
    EXPECT_EQ(controls.texts.count(CSelectDlg::IDC_MODE_LABEL), c.label ? 1u : 0u);
    if (c.label) {
      EXPECT_EQ(controls.texts[CSelectDlg::IDC_MODE_LABEL], c.label);
    }
    EXPECT_EQ(controls.IsChecked(CSelectDlg::IDC_ON), c.onChecked);
    // Exactly one of the two radios is checked whenever a choice was given.
    EXPECT_NE(controls.IsChecked(CSelectDlg::IDC_ON), controls.IsChecked(CSelectDlg::IDC_OFF));
    EXPECT_EQ(controls.texts[CSelectDlg::IDC_COUNT], "3");
    EXPECT_EQ(dlg.m_on, c.choice) << "untouched radios keep the preset";
  }
}

TEST(SelectDialog, CamerasThatDifferPresetNoChoiceAndApplyWaitsForOne) {
  CSelectDlg dlg;
  ASSERT_TRUE(dlg.SetParams(3, SelectMode::kDhcp, std::nullopt));
  FakeDialogControls controls;
  dlg.OnInitDialog(controls);
  EXPECT_FALSE(controls.IsChecked(CSelectDlg::IDC_ON));
  EXPECT_FALSE(controls.IsChecked(CSelectDlg::IDC_OFF));
  EXPECT_TRUE(controls.visible[CSelectDlg::IDC_MIXED]);
  EXPECT_FALSE(controls.enabled[CSelectDlg::IDC_APPLY]);
  EXPECT_FALSE(dlg.HasChoice());
  // The handler goes by which radio is checked, so a click alone does not enable Apply.
  dlg.OnRadioClicked(controls);  // no button checked yet: still no choice
  EXPECT_FALSE(dlg.HasChoice());
  controls.SetChecked(CSelectDlg::IDC_OFF, true);
  dlg.OnRadioClicked(controls);
  EXPECT_TRUE(dlg.HasChoice());
  // m_on is false for a chosen OFF, so it cannot by itself tell OFF from no choice; HasChoice has
  // to be asked first.
  EXPECT_FALSE(dlg.m_on);
  EXPECT_TRUE(controls.enabled[CSelectDlg::IDC_APPLY]);

  // A shared state is preset as before, with Apply on and no word of mixing.
  CSelectDlg shared;
  ASSERT_TRUE(shared.SetParams(2, SelectMode::kAutoIp, true));
  FakeDialogControls sharedControls;
  shared.OnInitDialog(sharedControls);
  EXPECT_TRUE(sharedControls.IsChecked(CSelectDlg::IDC_ON));
  EXPECT_FALSE(sharedControls.visible[CSelectDlg::IDC_MIXED]);
  EXPECT_TRUE(sharedControls.enabled[CSelectDlg::IDC_APPLY]);
  EXPECT_TRUE(shared.HasChoice());
}

TEST(SelectDialog, ClickedRadioIsTheChoiceAndParametersAreRefusedAfterStart) {
  CSelectDlg dlg;
  dlg.SetParams(1, SelectMode::kAutoIp, false);
  FakeDialogControls controls;
  dlg.OnInitDialog(controls);
  controls.SetChecked(CSelectDlg::IDC_ON, true);
  controls.SetChecked(CSelectDlg::IDC_OFF, false);
  dlg.OnRadioClicked(controls);
  EXPECT_TRUE(dlg.m_on);
  // Once OnInitDialog has run, SetParams returns false and changes nothing: the count stays 1 and
  // not 9, and the clicked ON stays in place of the false passed here.
  EXPECT_FALSE(dlg.SetParams(9, SelectMode::kDhcp, false));
  EXPECT_EQ(dlg.m_nSelectedCount, 1);
  EXPECT_TRUE(dlg.m_on);
}

// The dialog is handed to the test by value, while the controls it filled and the result of
// OnInitDialog stay in the fixture. A test opens one dialog only, since the controls are not reset
// in between.
class IpChangeDialog : public ::testing::Test {
 protected:
  CIpChangeDlg Open(int count) {
    CIpChangeDlg dlg;
    dlg.m_nSelectedCount = count;
    // Camera 9's record supplies the values the fields start with, such as the address 10.0.0.9.
    dlg.m_packet = MakeReply(9);
    compact = dlg.OnInitDialog(controls);
    return dlg;
  }
  FakeDialogControls controls;
  bool compact = false;
};

TEST_F(IpChangeDialog, OneCameraShowsEveryRowAndAppliesAllFiveFields) {
  CIpChangeDlg dlg = Open(1);
  EXPECT_FALSE(compact);
  EXPECT_EQ(controls.texts[CIpChangeDlg::IDC_COUNT], "1");
  EXPECT_EQ(controls.texts[CIpChangeDlg::IDC_IP_ADDR], "10.0.0.9");
  EXPECT_EQ(controls.texts[CIpChangeDlg::IDC_NET_MASK], "255.255.255.0");
  // A count of 0 means the dialog never touched this control's visibility. Reading visible[]
  // instead would insert false and look like hidden.
  EXPECT_EQ(controls.visible.count(CIpChangeDlg::IDC_DNS2), 0u) << "not hidden";
  EXPECT_EQ(dlg.m_modeEntries, std::vector<std::string>{"Set Just One Ip"});

  // Typed in screen order: address, gateway (row 2), net mask (row 3), DNS 1, DNS 2.
  controls.SetText(CIpChangeDlg::IDC_IP_ADDR, "192.168.0.150");
  controls.SetText(CIpChangeDlg::IDC_GATEWAY, "192.168.0.1");
  controls.SetText(CIpChangeDlg::IDC_NET_MASK, "255.255.0.0");
  controls.SetText(CIpChangeDlg::IDC_DNS1, "1.1.1.1");
  controls.SetText(CIpChangeDlg::IDC_DNS2, "8.8.");
  const CameraPacket before = dlg.m_packet;
  dlg.OnApply(controls);
  EXPECT_EQ(dlg.m_continuous, 0);
  EXPECT_EQ(FormatIpAddr(dlg.m_packet.Get(fields::newIpAddr)), "192.168.0.150");
  EXPECT_EQ(FormatIpAddr(dlg.m_packet.Get(fields::gateway)), "192.168.0.1");
  EXPECT_EQ(FormatIpAddr(dlg.m_packet.Get(fields::netMask)), "255.255.0.0");
  EXPECT_EQ(FormatIpAddr(dlg.m_packet.Get(fields::dns1)), "1.1.1.1");
  EXPECT_EQ(FormatIpAddr(dlg.m_packet.Get(fields::dns2)), "8.8.0.0") << "blank parts read as 0";
  // The typed address goes into newIpAddr, so the packet carries both the present address and the
  // one asked for.
  EXPECT_EQ(dlg.m_packet.Get(fields::ipAddr), before.Get(fields::ipAddr));
  EXPECT_EQ(dlg.m_packet.opcode(), before.opcode());
}

TEST_F(IpChangeDialog, SeveralCamerasTakeTheCompactFormAndConsecutiveAddresses) {
  CIpChangeDlg dlg = Open(3);
  EXPECT_TRUE(compact);
  EXPECT_EQ(controls.texts[CIpChangeDlg::IDC_COUNT], "3");
  for (int id : {CIpChangeDlg::IDC_NET_MASK, CIpChangeDlg::IDC_DNS1, CIpChangeDlg::IDC_DNS2,
                 CIpChangeDlg::IDC_NET_MASK_LABEL, CIpChangeDlg::IDC_DNS1_LABEL, CIpChangeDlg::IDC_DNS2_LABEL}) {
    EXPECT_FALSE(controls.visible[id]) << id;
  }
  EXPECT_EQ(dlg.m_modeEntries, (std::vector<std::string>{"Continuous", "Static"}));
  dlg.OnApply(controls);
  // No mode is picked here, so 1 is what several cameras get by default; a single camera gets 0.
  EXPECT_EQ(dlg.m_continuous, 1);
  EXPECT_EQ(dlg.m_packet.Get(fields::newIpAddr), dlg.m_packet.Get(fields::ipAddr))
      << "untouched: the first camera's own address";
  // The compact form only hides these rows. OnInitDialog still fills them, and Apply reads them
  // like the visible ones.
  EXPECT_EQ(FormatIpAddr(dlg.m_packet.Get(fields::netMask)), "255.255.255.0") << "hidden rows still read";
}

// The dialog names the cameras it changes: one by its MAC and present address,
// several by the range typed and each camera's place in it.
TEST(IpChangeTargets, NameTheCamerasAndTheAddressesTheyGet) {
  // The number is appended as the last digit of the MAC, so n has to stay below 10.
  auto cameras = [](int n) {
    std::vector<CIpChangeDlg::Target> targets;
    for (int i = 1; i <= n; ++i) {
      targets.push_back({"02:4E:56:00:00:0" + std::to_string(i), {127, 10, 0, static_cast<std::uint8_t>(i)}});
    }
    return targets;
  };
  // Five cameras are all named, because a line saying "and 1 more" would take the room of the
  // fifth name. With seven, four are named and the remaining 7 - 4 = 3 are counted.
  const struct {
    const char* what;
    int cameras;
    const char* typed;
    std::vector<std::string> lines;
  } cases[] = {
      {"no camera given", 0, "10.0.0.20", {}},
      {"one camera: its MAC and where it is now", 1, "10.0.0.20", {"Changes 02:4E:56:00:00:01, now 127.10.0.1"}},
      {"three: the range, then each camera's address",
       3,
       "10.0.0.20",
       {"3 cameras get 10.0.0.20 to 10.0.0.22:", "02:4E:56:00:00:01 \u2192 10.0.0.20",
        "02:4E:56:00:00:02 \u2192 10.0.0.21", "02:4E:56:00:00:03 \u2192 10.0.0.22"}},
      {"five: all named, no line for just one more",
       5,
       "10.0.0.20",
       {"5 cameras get 10.0.0.20 to 10.0.0.24:", "02:4E:56:00:00:01 \u2192 10.0.0.20",
        "02:4E:56:00:00:02 \u2192 10.0.0.21", "02:4E:56:00:00:03 \u2192 10.0.0.22",
        "02:4E:56:00:00:04 \u2192 10.0.0.23", "02:4E:56:00:00:05 \u2192 10.0.0.24"}},
      {"seven: four named and the rest counted",
       7,
       "10.0.0.20",
       {"7 cameras get 10.0.0.20 to 10.0.0.26:", "02:4E:56:00:00:01 \u2192 10.0.0.20",
        "02:4E:56:00:00:02 \u2192 10.0.0.21", "02:4E:56:00:00:03 \u2192 10.0.0.22",
        "02:4E:56:00:00:04 \u2192 10.0.0.23", "and 3 more"}},
      {"a range past .255 wraps as it is sent",
       3,
       "10.0.0.254",
       {"3 cameras get 10.0.0.254 to 10.0.0.0:", "02:4E:56:00:00:01 \u2192 10.0.0.254",
        "02:4E:56:00:00:02 \u2192 10.0.0.255", "02:4E:56:00:00:03 \u2192 10.0.0.0"}},
      {"a part left blank reads as 0",
       2,
       "192.168.1.",
       {"2 cameras get 192.168.1.0 to 192.168.1.1:", "02:4E:56:00:00:01 \u2192 192.168.1.0",
        "02:4E:56:00:00:02 \u2192 192.168.1.1"}},
  };
  for (const auto& c : cases) {
    CIpChangeDlg dlg;
    dlg.m_nSelectedCount = c.cameras;
    dlg.m_packet = MakeReply(9);
    dlg.m_targets = cameras(c.cameras);
    FakeDialogControls controls;
    dlg.OnInitDialog(controls);
    // The typed text is passed in directly, so the lines follow from it and not from the address
    // of camera 9 in the field.
    EXPECT_EQ(dlg.TargetLines(c.typed), c.lines) << c.what;
    EXPECT_EQ(controls.visible[CIpChangeDlg::IDC_TARGETS], c.cameras > 0) << c.what;
  }
}

TEST(IpChangeTargets, FollowTheAddressAsItIsTyped) {
  CIpChangeDlg dlg;
  dlg.m_nSelectedCount = 2;
  dlg.m_packet = MakeReply(9);
  dlg.m_targets = {{"02:4E:56:00:00:01", {10, 0, 0, 9}}, {"02:4E:56:00:00:02", {10, 0, 0, 3}}};
  FakeDialogControls controls;
  dlg.OnInitDialog(controls);
  EXPECT_EQ(
      controls.texts[CIpChangeDlg::IDC_TARGETS],
      "2 cameras get 10.0.0.9 to 10.0.0.10:\n02:4E:56:00:00:01 \u2192 10.0.0.9\n02:4E:56:00:00:02 \u2192 10.0.0.10")
      << "from the first camera's address, which the field shows";
  controls.SetText(CIpChangeDlg::IDC_IP_ADDR, "172.16.5.100");
  dlg.OnAddressEdited(controls);
  EXPECT_EQ(controls.texts[CIpChangeDlg::IDC_TARGETS],
            "2 cameras get 172.16.5.100 to 172.16.5.101:\n02:4E:56:00:00:01 \u2192 172.16.5.100\n"
            "02:4E:56:00:00:02 \u2192 172.16.5.101");
}

// A missing or empty part becomes 0 and keeps its place, so "1..3.4" gives 1.0.3.4. Within a part,
// a leading blank or plus sign is accepted and reading stops at the first other character, so "9x"
// is 9. Parts after the fourth are dropped.
TEST(IpTextToAddr, PartsLikeDecimalIntegersMissingOnesZero) {
  const struct {
    const char* text;
    Ipv4Octets octets;
  } cases[] = {
      {"192.168.0.150", {192, 168, 0, 150}}, {"10.0.0", {10, 0, 0, 0}},  {"", {0, 0, 0, 0}}, {"1..3.4", {1, 0, 3, 4}},
      {" 7.+8.9x.1", {7, 8, 9, 1}},          {"1.2.3.4.5", {1, 2, 3, 4}}};
  for (const auto& c : cases) EXPECT_EQ(CIpChangeDlg::IpTextToAddr(c.text), c.octets) << c.text;
}

TEST(IpChangeCompactLayout, ButtonsFlankTheCentreTenPixelsAboveTheBottom) {
  // The width 301 is odd, so its half is rounded down to 150. Apply is 75 wide and runs from 148 -
  // 75 = 73, Cancel is 70 wide and ends at 152 + 70 = 222. Both bottoms lie at 175 - 10 = 165 and
  // both tops 23 higher, at 142.
  const auto [apply, cancel] = CIpChangeDlg::CompactButtonRects({0, 0, 301, 175}, 75, 23, 70, 23);
  EXPECT_EQ(apply, (PixelRect{73, 142, 148, 165}));    // right edge at centre 150 - 2
  EXPECT_EQ(cancel, (PixelRect{152, 142, 222, 165}));  // left edge at centre + 2
}

// Two values count as no address and bring up the template: all bytes zero and all bytes FF. The
// last case differs from the second of these in a single bit and is shown as it is.
TEST(MacChangeDialog, StartsFromTheCamerasAddressOrTheSecondTemplate) {
  const struct {
    MacBytes mac;
    const char* shown;
  } cases[] = {{{0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e}, "00:1A:2B:3C:4D:5E"},
               {{0, 0, 0, 0, 0, 0}, "1E:94:B7:DF:FF:FF"},
               {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "1E:94:B7:DF:FF:FF"},
               {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}, "FF:FF:FF:FF:FF:FE"}};
  for (const auto& c : cases) {
    CMacChangeDlg dlg;
    dlg.m_nSelectedCount = 1;
    dlg.m_packet = MakeReply(1);
    dlg.m_packet.Set(fields::macAddr, c.mac);
    FakeDialogControls controls;
    dlg.OnInitDialog(controls);
    EXPECT_EQ(controls.texts[CMacChangeDlg::IDC_MAC_EDIT], c.shown);
    EXPECT_EQ(controls.texts[CMacChangeDlg::IDC_COUNT], "1");
    // The extra check box is hidden whichever address the dialog starts from.
    EXPECT_FALSE(controls.visible[CMacChangeDlg::IDC_EXT_MAC_CHECK]);
  }
}

TEST(MacChangeDialog, CheckBoxSwapsTemplatesReplacingWhatWasTyped) {
  CMacChangeDlg dlg;
  dlg.m_packet = MakeReply(1);
  FakeDialogControls controls;
  dlg.OnInitDialog(controls);
  controls.SetText(CMacChangeDlg::IDC_MAC_EDIT, "12:34:56:78:9A:BC");
  const char* expected[] = {"1E:94:B7:DF:FF:FF", "0A:5C:E3:0A:0F:FF", "1E:94:B7:DF:FF:FF"};
  for (const char* text : expected) {
    // The box starts unchecked, so the three clicks leave it checked, unchecked and checked. The
    // template follows the new state, and the typed text is gone after the first click.
    controls.SetChecked(CMacChangeDlg::IDC_GROUP_CHECK, !controls.IsChecked(CMacChangeDlg::IDC_GROUP_CHECK));
    dlg.OnGroupCheckClicked(controls);
    EXPECT_EQ(controls.texts[CMacChangeDlg::IDC_MAC_EDIT], text);
  }
}

// Digits may be upper or lower case. A part with one digit is a whole byte, so "F:1" gives 0F and
// 01, and bytes not typed become 0.
TEST(MacChangeDialog, ApplyWritesOnlyNewMacAddr) {
  const struct {
    const char* text;
    MacBytes bytes;
  } cases[] = {{"00:1A:2B:3C:4D:5E", {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e}},
               {"0a:5c:e3:0a:0f:ff", {0x0a, 0x5c, 0xe3, 0x0a, 0x0f, 0xff}},
               {"0A:5C:E3:0A:0F:00", {0x0a, 0x5c, 0xe3, 0x0a, 0x0f, 0x00}},
               {"0A:5C:E3", {0x0a, 0x5c, 0xe3, 0, 0, 0}},
               {"F:1", {0x0f, 0x01, 0, 0, 0, 0}}};
  for (const auto& c : cases) {
    CMacChangeDlg dlg;
    dlg.m_packet = MakeReply(4);
    // Copied before OnInitDialog, so a change made while the dialog opens would show up too, not
    // only one made by Apply.
    const CameraPacket before = dlg.m_packet;
    FakeDialogControls controls;
    dlg.OnInitDialog(controls);
    controls.SetText(CMacChangeDlg::IDC_MAC_EDIT, c.text);
    dlg.OnApply(controls);
    EXPECT_EQ(dlg.m_packet.Get(fields::newMacAddr), c.bytes) << c.text;
    // The expected packet differs from the copy in newMacAddr alone. Comparing whole packets then
    // catches a change to any other field, including the present MAC.
    CameraPacket expected = before;
    expected.Set(fields::newMacAddr, c.bytes);
    EXPECT_EQ(dlg.m_packet, expected) << "nothing else changes";
  }
}

}  // namespace
}  // namespace norvane::testing

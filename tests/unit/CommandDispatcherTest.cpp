/*
 * Drives the dialog's command buttons, the table's double click and its context menu over a fake
 * transport, dialogs, message boxes and desktop, and checks what each command sends, shows or
 * removes. The fixture lists five cameras first, so a test starts with rows 0 to 4 and selects the
 * ones it needs. A dialog's answer is a callback that has to be set before the button is pressed,
 * because the dialog runs inside that call. Virtual time is then advanced until bursts and scans
 * have run out. Loops whose commands change or empty the table list the cameras again at the start
 * of a pass.
 */
#include <fstream>
#include <optional>
#include <set>

#include "DialogHarness.h"
#include "commands/ListOperations.h"
#include "discovery/CameraText.h"

namespace norvane::testing {
namespace {

class CommandDispatcher : public DialogHarness {
 protected:
  void SetUp() override {
    DialogHarness::SetUp();
    ListCameras(5);
  }
  // Adds up the run counters of the four fake dialogs, so one comparison with 0 shows that none of
  // them opened. Nothing is reset here: a test that expects 0 must not have opened a dialog
  // earlier.
  int DialogsRun() const {
    return dialogs.ipChangeRuns + dialogs.macChangeRuns + dialogs.selectRuns + dialogs.notifyRuns;
  }
};

// The buttons are pressed one after another on the same five rows, so the id streamed into each
// check is what names the button that failed. All Clear comes last because it empties the table
// the loop counts on.
TEST_F(CommandDispatcher, WithNothingSelectedOnlyAllClearActs) {
  const int ids[] = {IDC_IP_CHANGE, IDC_DELETE,        IDC_WEB_VIEWER, IDC_DHCP,     IDC_REBOOT,
                     IDC_AUTO_IP,   IDC_MAC,           IDC_FACTORY,    IDC_ZOOM_IN,  IDC_ZOOM_IN_STEP,
                     IDC_ZOOM_OUT,  IDC_ZOOM_OUT_STEP, IDC_ZOOM_STOP,  IDC_KEY_UP,   IDC_KEY_DOWN,
                     IDC_KEY_LEFT,  IDC_KEY_RIGHT,     IDC_KEY_CENTER, IDC_NTSC_PAL, IDC_UPDATE};
  for (int id : ids) {
    dlg.OnCommandButton(id);
    // Two virtual seconds let a timer started by the button fire, so the empty transport rules out
    // delayed packets as well as immediate ones.
    loop.AdvanceBy(ms(2000));
    EXPECT_EQ(dlg.Table().RowCount(), 5) << id;
    EXPECT_TRUE(transport.sent.empty()) << id;
    EXPECT_EQ(DialogsRun(), 0) << id;
    EXPECT_TRUE(messages.shown.empty()) << id;
    EXPECT_TRUE(desktop.opened.empty()) << id;
  }
  dlg.OnCommandButton(IDC_ALL_CLEAR);
  EXPECT_EQ(dlg.Table().RowCount(), 0);
}

TEST_F(CommandDispatcher, ACameraInDhcpModeBlocksTheIpChange) {
  // Only one of the three cameras selected for the command is in DHCP mode; that is enough to
  // refuse the whole command.
  dlg.Table().Row(4).packet.SetFlag(FLAG_DHCP, true);
  Select({0});
  // Leaves the stored count at 1 while the command later finds three rows selected. A recount
  // before the refusal would turn the last check's 1 into 3.
  dlg.OnTableDoubleClick();  // an earlier command counted one row
  dlg.Table().SetSelected(0, false);
  Select({1, 3, 4});
  dlg.OnCommandButton(IDC_IP_CHANGE);
  EXPECT_EQ(messages.shown, std::vector<std::string>{"Please Change DHCP Mode OFF"});
  EXPECT_EQ(dialogs.ipChangeRuns, 0);
  EXPECT_EQ(dlg.SelectedCount(), 1) << "refused before the selection is counted";
}

TEST_F(CommandDispatcher, MacChangeNeedsExactlyOneCamera) {
  dlg.SetAdminMode(true);
  Select({0, 2});
  dlg.OnCommandButton(IDC_MAC);
  EXPECT_EQ(messages.shown, std::vector<std::string>{"MAC Change is possible just One Selected."});
  EXPECT_EQ(dialogs.macChangeRuns, 0);
  // Unlike the refusal for DHCP mode above, this one comes after the selection has been counted,
  // since it depends on the count.
  EXPECT_EQ(dlg.SelectedCount(), 2);
}

TEST_F(CommandDispatcher, RebootAndFactoryAskFirstThenSendRemoveAndScan) {
  const struct {
    int button;
    NotifyMode mode;
    std::uint8_t opcode;
  } cases[] = {{IDC_REBOOT, NotifyMode::kReboot, OPC_REBOOT}, {IDC_FACTORY, NotifyMode::kFactory, OPC_FACTORY}};
  for (const auto& c : cases) {
    // The second pass expects an empty transport after Cancel, so it relies on ListCameras also
    // dropping the packets the first pass sent.
    ListCameras(5);
    Select({1, 3});
    Select({0, 1, 2, 3});
    dlg.OnTableDoubleClick();  // an earlier count plays no part
    dlg.Table().SetSelected(0, false);
    dlg.Table().SetSelected(2, false);
    dialogs.notify = [](auto&, auto&) { return DialogAnswer::kCancel; };
    dlg.OnCommandButton(c.button);
    // The double click counted four rows; with rows 0 and 2 taken out the dialog must say 2, so
    // the command has to count again by itself.
    EXPECT_EQ(dialogs.lastNotify.m_nSelectedCount, 2);
    EXPECT_EQ(dialogs.lastNotify.m_mode, c.mode);
    EXPECT_TRUE(transport.sent.empty()) << "No sends nothing";
    EXPECT_EQ(dlg.Table().RowCount(), 5);

    // The records are copied before the command is confirmed, because it empties the table and the
    // rows cannot be read afterwards.
    const CameraPacket first = dlg.Table().Row(1).packet, second = dlg.Table().Row(3).packet;
    dialogs.notify = [](auto&, auto&) { return DialogAnswer::kOk; };
    dlg.OnCommandButton(c.button);
    const auto sent = Sent(c.opcode);
    ASSERT_EQ(sent.size(), 2u);
    for (const auto& [got, reported] : {std::pair{sent[0], first}, std::pair{sent[1], second}}) {
      // The comparison starts at byte 1 because byte 0 carries the opcode.
      EXPECT_TRUE(std::equal(got.bytes.begin() + 1, got.bytes.end(), reported.bytes.begin() + 1))
          << "only the opcode differs from the row's stored record";
    }
    EXPECT_TRUE(dlg.IsScanning()) << "a new scan starts";
    EXPECT_EQ(dlg.Table().RowCount(), 0) << "which empties the table";
    // Lets the scan started by this pass end before the next one lists the cameras again.
    loop.AdvanceBy(ms(20'000));
  }
}

TEST_F(CommandDispatcher, IpChangeDialogGetsTheFirstSelectedCameraAndCancelSendsNothing) {
  Select({2, 4});
  transport.SetReplySeen(1);
  dialogs.ipChange = [](CIpChangeDlg& d, FakeDialogControls&) {
    EXPECT_EQ(d.m_nSelectedCount, 2);
    EXPECT_EQ(d.m_packet.Get(fields::ipAddr)[3], 3) << "row 2 is camera 3";
    // Named in the order the burst gives them their addresses.
    EXPECT_EQ(d.m_targets.size(), 2u);
    // An ASSERT cannot be used here, as it returns no value from a function that owes an answer.
    // Leaving by hand keeps the lines below from indexing a list that is too short.
    if (d.m_targets.size() != 2) return DialogAnswer::kCancel;
    // Rows count from 0 and cameras from 1, so rows 2 and 4 are compared with the replies of
    // cameras 3 and 5.
    EXPECT_EQ(d.m_targets[0].mac, FormatMacUpper(MakeReply(3).Get(fields::macAddr)));
    EXPECT_EQ(d.m_targets[0].address, MakeReply(3).Get(fields::ipAddr));
    EXPECT_EQ(d.m_targets[1].mac, FormatMacUpper(MakeReply(5).Get(fields::macAddr)));
    return DialogAnswer::kCancel;
  };
  // The group is disabled by hand, so a button found enabled at the end was enabled by the
  // command.
  for (int id : kCommandButtonGroup) view.EnableControl(id, false);
  dlg.OnCommandButton(IDC_IP_CHANGE);
  loop.AdvanceBy(ms(2000));
  EXPECT_EQ(dialogs.ipChangeRuns, 1);
  EXPECT_TRUE(transport.sent.empty());
  EXPECT_TRUE(view.Enabled(IDC_IP_CHANGE)) << "Cancel brings the buttons back after a reply";
}

TEST_F(CommandDispatcher, ConfirmedParameterDialogsDisableTheButtonsAndStartTheBurst) {
  const struct {
    int button;
    int timer;
  } cases[] = {{IDC_IP_CHANGE, TIMER_IP_CHANGE},
               {IDC_DHCP, TIMER_DHCP},
               {IDC_AUTO_IP, TIMER_AUTO_IP},
               {IDC_MAC, TIMER_MAC_CHANGE}};
  for (const auto& c : cases) {
    ListCameras(2);
    Select({0});
    // No callback is set for these dialogs: the fakes' default answer is the confirmation.
    dlg.OnCommandButton(c.button);
    EXPECT_TRUE(dlg.IsBurstRunning(c.timer)) << c.button;
    EXPECT_FALSE(view.Enabled(IDC_IP_CHANGE)) << c.button;
    EXPECT_TRUE(view.Enabled(IDC_START_SCAN)) << "a scan can still be started";
    // Runs out the burst and the scan that follows it, so the next case does not start with either
    // still under way.
    loop.AdvanceBy(ms(20'000));
  }
}

// The dialog starts from the state the selected cameras share, or from no choice if they differ. A
// shared state can be applied untouched, but a mixed one sends nothing until a radio is chosen. A
// choice then goes to the whole selection: with Auto-IP off, on, off and ON chosen, all three
// cameras get it, including the one already on.
TEST_F(CommandDispatcher, ModeDialogsStartFromTheSelectedCamerasAndSendOnlyAChoice) {
  enum Answer { kUntouched, kChooseOn, kChooseOff };
  const struct {
    const char* name;
    int button;
    std::vector<bool> selectedOn;  // the mode's state of each selected camera (rows 0, 1, ...)
    std::optional<bool> preset;    // none: mixed
    Answer answer;
    std::optional<bool> sent;  // the state sent to every selected camera; none: nothing sent
  } cases[] = {
      {"DHCP off, Apply untouched", IDC_DHCP, {false}, false, kUntouched, false},
      {"DHCP on for two", IDC_DHCP, {true, true}, true, kUntouched, true},
      {"DHCP mixed, Apply untouched", IDC_DHCP, {false, true}, std::nullopt, kUntouched, std::nullopt},
      {"DHCP mixed, OFF chosen", IDC_DHCP, {true, false}, std::nullopt, kChooseOff, false},
      {"Auto-IP off, Apply untouched", IDC_AUTO_IP, {false}, false, kUntouched, false},
      {"Auto-IP mixed, ON chosen", IDC_AUTO_IP, {false, true, false}, std::nullopt, kChooseOn, true},
      {"Auto-IP mixed, Apply untouched", IDC_AUTO_IP, {true, false}, std::nullopt, kUntouched, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ListCameras(5);
    const bool dhcp = c.button == IDC_DHCP;
    const std::uint32_t flag = dhcp ? FLAG_DHCP : FLAG_AUTO_IP;
    // The last camera listed, never selected, has the other state of the
    // first selected one; the window's last choice is that camera's.
    dlg.Table().Row(4).packet.SetFlag(flag, !c.selectedOn.front());
    // With two cameras that have DHCP on, the remembered choices and row 4 both say off. A preset
    // of on can then only come from the selected rows.
    dlg.Bursts().Choices() = {!c.selectedOn.front(), !c.selectedOn.front()};
    for (std::size_t row = 0; row < c.selectedOn.size(); ++row) {
      dlg.Table().Row(static_cast<int>(row)).packet.SetFlag(flag, c.selectedOn[row]);
      dlg.Table().SetSelected(static_cast<int>(row), true);
    }
    bool presetSeen = false, mixedSeen = false, applyEnabled = false;
    // The callback runs inside OnCommandButton below and captures this pass's locals by reference,
    // so it must not be run after the pass has ended; the next pass replaces it.
    dialogs.select = [&](CSelectDlg& d, FakeDialogControls& controls) {
      EXPECT_EQ(d.m_mode, dhcp ? SelectMode::kDhcp : SelectMode::kAutoIp);
      presetSeen = controls.IsChecked(CSelectDlg::IDC_ON);
      mixedSeen = !controls.IsChecked(CSelectDlg::IDC_ON) && !controls.IsChecked(CSelectDlg::IDC_OFF);
      EXPECT_EQ(controls.visible[CSelectDlg::IDC_MIXED], mixedSeen);
      if (c.answer != kUntouched) {
        controls.SetChecked(CSelectDlg::IDC_ON, c.answer == kChooseOn);
        controls.SetChecked(CSelectDlg::IDC_OFF, c.answer == kChooseOff);
        d.OnRadioClicked(controls);
      }
      applyEnabled = controls.enabled[CSelectDlg::IDC_APPLY];
      // The answer is kOk even when Apply is disabled, so the mixed, untouched cases also show
      // that the command itself sends nothing without a choice.
      return DialogAnswer::kOk;
    };
    dlg.OnCommandButton(c.button);
    EXPECT_EQ(mixedSeen, !c.preset.has_value());
    if (c.preset) {
      EXPECT_EQ(presetSeen, *c.preset);
    }
    EXPECT_EQ(applyEnabled, c.sent.has_value()) << "Apply waits for a choice";
    loop.AdvanceBy(ms(20'000));
    const std::vector<CameraPacket> sent = Sent(dhcp ? OPC_SET_DHCP : OPC_SET_AUTO_IP);
    if (!c.sent) {
      EXPECT_TRUE(sent.empty());
      EXPECT_TRUE(view.Enabled(IDC_DHCP)) << "the buttons are back";
      continue;
    }
    ASSERT_FALSE(sent.empty());
    // Cameras are counted by distinct MAC and not by packet, so the check holds however often a
    // burst repeats itself.
    std::set<std::string> macs;
    for (const CameraPacket& p : sent) {
      EXPECT_EQ(p.HasFlag(flag), *c.sent);
      macs.insert(FormatMacUpper(p.Get(fields::macAddr)));
    }
    EXPECT_EQ(macs.size(), c.selectedOn.size()) << "only the selected cameras";
    // Where the cameras shared a state this differs from the value seeded above: "DHCP on for two"
    // seeds off and must end on, so the command has stored what was sent.
    EXPECT_EQ(dhcp ? dlg.Bursts().Choices().dhcpOn : dlg.Bursts().Choices().autoIpOn, *c.sent);
  }
}

TEST_F(CommandDispatcher, CenterKeyEnablesTheButtonsAndSendsTheKey) {
  Select({0});
  for (int id : kCommandButtonGroup) view.EnableControl(id, false);
  dlg.OnCommandButton(IDC_KEY_CENTER);
  EXPECT_TRUE(view.Enabled(IDC_DELETE));
  EXPECT_EQ(Sent(OPC_KEY_CENTER).size(), 1u);
}

TEST_F(CommandDispatcher, DoubleClickOpensEverySelectedCamerasPage) {
  Select({0, 3});
  dlg.OnTableDoubleClick();
  EXPECT_EQ(desktop.opened, (std::vector<std::string>{"http://10.0.0.1:80", "http://10.0.0.4:80"}));
}

TEST_F(CommandDispatcher, ContextMenuOffersWhatFitsTheSelection) {
  // Reads the newest menu. One must have been shown before it is called, which is why the menu
  // count is asserted first.
  auto itemIds = [&] {
    std::vector<int> ids;
    for (const MenuItem& item : desktop.menus.back()) ids.push_back(item.id);
    return ids;
  };
  dlg.OnTableRightClick();
  ASSERT_EQ(desktop.menus.size(), 1u);
  EXPECT_EQ(itemIds(), (std::vector<int>{ID_MENU_CLEAR, ID_MENU_APPLY_PLAN, 0, ID_MENU_EXPORT}));
  EXPECT_EQ(desktop.menus.back()[0].text, "Clear");

  Select({1});
  dlg.OnTableRightClick();
  EXPECT_EQ(itemIds(),
            (std::vector<int>{ID_MENU_IP_CHANGE, ID_MENU_UPDATE, ID_MENU_DELETE, ID_MENU_DHCP, ID_MENU_REBOOT,
                              ID_MENU_AUTO_IP, ID_MENU_APPLY_PLAN, 0, ID_MENU_COPY, ID_MENU_COPY_IP, ID_MENU_EXPORT}));
  std::vector<std::string> texts;
  for (const MenuItem& item : desktop.menus.back()) texts.push_back(item.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"IP Change", "Update", "Delete", "DHCP", "Reboot", "Auto IP",
                                             "Apply plan...", "", "Copy", "Copy IP address", "Export..."}));
  EXPECT_EQ(dlg.Table().RowCount(), 5) << "a dismissed menu does nothing";

  desktop.choice = ID_MENU_UPDATE;  // the same number as the FACTORY button
  dlg.OnTableRightClick();
  // A menu number handed on as if it were a button id would have opened the factory reset question
  // here.
  EXPECT_EQ(dialogs.notifyRuns, 0) << "never a factory reset";
  EXPECT_TRUE(Sent(OPC_FACTORY).empty());

  // Row 1 is still selected from above, so Delete takes one row of the five.
  desktop.choice = ID_MENU_DELETE;
  dlg.OnTableRightClick();
  EXPECT_EQ(dlg.Table().RowCount(), 4);

  desktop.choice = ID_MENU_CLEAR;
  dlg.OnTableRightClick();
  EXPECT_EQ(dlg.Table().RowCount(), 0);
  // The desktop keeps the menus shown so far, so a menu that stays away is seen by the number not
  // growing.
  const std::size_t shown = desktop.menus.size();
  dlg.OnTableRightClick();
  EXPECT_EQ(desktop.menus.size(), shown) << "an empty table shows no menu";
}

TEST_F(CommandDispatcher, ContextMenuIsOffDuringAScanOrAnUpdate) {
  Select({0});
  dlg.OnCommandButton(IDC_START_SCAN);
  dlg.OnTableRightClick();
  EXPECT_TRUE(desktop.menus.empty());
  loop.AdvanceBy(ms(20'000));
  ListCameras(2);
  Select({0});
  const std::string image = ::testing::TempDir() + "norvane-menu-image.bin";
  // The temporary stream is closed at the end of this statement, so the contents are on disk
  // before the update reads the file.
  std::ofstream(image) << "image";
  view.SetControlText(IDC_UPDATE_PATH, image);
  dlg.OnCommandButton(IDC_UPDATE);
  // Without an update really running, the missing menu below would prove nothing.
  ASSERT_TRUE(dlg.IsUpdating());
  dlg.OnTableRightClick();
  EXPECT_TRUE(desktop.menus.empty());
}

TEST_F(CommandDispatcher, ContextMenuItemsActWhateverTheButtonsState) {
  Select({0});
  for (int id : kCommandButtonGroup) view.EnableControl(id, false);
  desktop.choice = ID_MENU_REBOOT;
  dlg.OnTableRightClick();
  EXPECT_EQ(dialogs.notifyRuns, 1);
  EXPECT_EQ(Sent(OPC_REBOOT).size(), 1u);
}

}  // namespace
}  // namespace norvane::testing

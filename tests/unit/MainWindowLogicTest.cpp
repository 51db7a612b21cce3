/*
 * Checks how the main dialog sets its labels, progress bar and buttons at start, on a change of
 * admin mode and when commands are enabled. The dialog writes to a fake view, which the tests read
 * back by control id. The fixture hands over a dialog already set up; the test of a failed start
 * builds its own.
 */
#include "DialogHarness.h"
#include "NorvaneVersion.h"

namespace norvane::testing {
namespace {

using MainWindowLogic = DialogHarness;

TEST_F(MainWindowLogic, StartsWithLabelsSetAndCommandsOff) {
  EXPECT_EQ(view.Text(IDC_VERSION_LABEL), std::string("Version :") + NORVANE_VERSION_TEXT);
  EXPECT_EQ(view.Text(IDC_MODE_LABEL), "NORMAL MODE");
  EXPECT_FALSE(view.controls[IDC_MAC].visible);
  EXPECT_EQ(view.progress, 0);
  EXPECT_EQ(view.progressMax, 50);
  for (int id : kCommandButtonGroup) EXPECT_FALSE(view.Enabled(id)) << id;
  for (int id : kMenuKeys) EXPECT_FALSE(view.Enabled(id)) << id;
  EXPECT_TRUE(view.Enabled(IDC_START_SCAN));
}

TEST(MainWindowStart, WithoutASendSocketTheRestOfTheSetUpIsSkipped) {
  VirtualEventLoop loop;
  FakeTransport transport(loop);
  // Has to be set before OnInitDialog, which gives up when the socket fails.
  transport.sendSocketWorks = false;
  FakeMainView view;
  RecordingMessages messages;
  FakeDialogs dialogs;
  FakeDesktop desktop;
  FakeUpdates updates;
  CNorvaneDlg dlg({loop, transport, view, messages, dialogs, desktop, updates});
  EXPECT_FALSE(dlg.OnInitDialog());
  EXPECT_EQ(view.Text(IDC_VERSION_LABEL), std::string("Version :") + NORVANE_VERSION_TEXT);
  EXPECT_EQ(view.progress, -1) << "progress untouched";
  // Asks with count, since indexing a map would add the control it looks for.
  EXPECT_EQ(view.controls.count(IDC_MODE_LABEL), 0u) << "the mode label keeps its resource text";
  EXPECT_EQ(view.controls.count(IDC_IP_CHANGE), 0u) << "buttons stay as the layout made them";
}

TEST_F(MainWindowLogic, AdminModeShowsTheMacButtonAndSaysSo) {
  dlg.SetAdminMode(true);
  EXPECT_TRUE(view.controls[IDC_MAC].visible);
  EXPECT_EQ(view.Text(IDC_MODE_LABEL), "ADMIN MODE");
  dlg.SetAdminMode(false);
  EXPECT_FALSE(view.controls[IDC_MAC].visible);
  EXPECT_EQ(view.Text(IDC_MODE_LABEL), "NORMAL MODE");
}

TEST_F(MainWindowLogic, EnableCommandButtonsNeedsAReplyToEnable) {
  // Enabling without a reply is refused with false and leaves the buttons off; disabling works
  // either way.
  const struct {
    const char* name;
    bool replySeen;
    bool enabledBefore;
    bool enable;
    bool result;
    bool enabledAfter;
  } cases[] = {
      {"enable before any reply", false, false, true, false, false},
      {"disable before any reply", false, true, false, true, false},
      {"enable after a reply", true, false, true, true, true},
      {"disable after a reply", true, true, false, true, false},
  };
  for (const auto& c : cases) {
    for (int id : kCommandButtonGroup) view.EnableControl(id, c.enabledBefore);
    // Both groups are reset for each case because the view keeps its state. The menu keys must
    // stay off even when the command buttons go on.
    for (int id : kMenuKeys) view.EnableControl(id, false);
    transport.SetReplySeen(c.replySeen);
    EXPECT_EQ(dlg.EnableCommandButtons(c.enable), c.result) << c.name;
    for (int id : kCommandButtonGroup) EXPECT_EQ(view.Enabled(id), c.enabledAfter) << c.name << " " << id;
    for (int id : kMenuKeys) EXPECT_FALSE(view.Enabled(id)) << c.name << ": menu key " << id;
  }
}

}  // namespace
}  // namespace norvane::testing

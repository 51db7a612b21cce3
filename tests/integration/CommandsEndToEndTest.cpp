// The main window's commands against a simulated fleet over real sockets: each
// command changes the cameras, and the scan that follows shows the new state.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "CamsimProcess.h"
#include "FakeDesktop.h"
#include "FakeDialogs.h"
#include "FakeMainView.h"
#include "FakeUpdates.h"
#include "PrivateNetwork.h"
#include "RecordingMessages.h"
#include "app/NorvaneDlg.h"
#include "discovery/CameraText.h"
#include "discovery/UdpCameraTransport.h"
#include "net/PollEventLoop.h"

namespace norvane::testing {
namespace {

using std::chrono::milliseconds;
// Plays the operator against the main dialog: a scan fills the table, rows are selected, a fake
// dialog box gives the answer, a button sends the command, and the rows of the following scan are
// read for its effect. Replies are handled only while the shared event loop runs, so expectations
// about the cameras come after a wait on it. The scan button both starts and stops, which makes
// its state matter before each press.
constexpr milliseconds kPatience{15'000};  // only ever reached when something is broken

class CommandsEndToEnd : public ::testing::Test {
 protected:
  // ScanAll and the waits below count on exactly three rows, so a derived fixture that passes its
  // own arguments has to keep three cameras.
  explicit CommandsEndToEnd(const std::vector<std::string>& simArgs = {"--cameras", "3"}) : sim(simArgs) {}

  void SetUp() override {
    NORVANE_REQUIRE_PRIVATE_NETWORK();
    ASSERT_EQ(sim.Error(), "");
    ASSERT_TRUE(dlg.OnInitDialog());
  }

  // Runs the loop until `done` holds, then ends the scan the last command started.
  void AwaitThenStopScan(const std::function<bool()>& done) {
    ASSERT_TRUE(loop.RunUntil(done, kPatience)) << "the expected state never showed";
    // The same button starts a scan when none is running. Without the check, a scan that had
    // already ended by itself would be followed by a new one instead of a stop.
    if (dlg.IsScanning()) dlg.OnCommandButton(IDC_START_SCAN);
    ASSERT_TRUE(loop.RunUntil([&] { return view.Enabled(IDC_START_SCAN); }, kPatience));
  }

  void ScanAll() {
    dlg.OnCommandButton(IDC_START_SCAN);
    AwaitThenStopScan([&] { return dlg.Table().RowCount() == 3; });
  }

  // The row of the camera whose MAC address ends in `n`, or nullptr.
  const CameraRow* Camera(int n) const {
    for (int i = 0; i < dlg.Table().RowCount(); ++i) {
      // Simulated cameras are numbered by the last octet of their MAC address, so
      // 02:4e:56:00:00:03 is camera 3. The pointer leads into the dialog's table; the tests look a
      // camera up again after each command instead of keeping it.
      if (dlg.Table().Row(i).packet.Get(fields::macAddr)[5] == n) return &dlg.Table().Row(i);
    }
    return nullptr;
  }

  void SelectCameras(std::initializer_list<int> numbers) {
    for (int i = 0; i < dlg.Table().RowCount(); ++i) {
      const int n = dlg.Table().Row(i).packet.Get(fields::macAddr)[5];
      dlg.Table().SetSelected(i, std::find(numbers.begin(), numbers.end(), n) != numbers.end());
    }
  }

  CamsimProcess sim;
  PollEventLoop loop;
  RecordingMessages messages;
  UdpCameraTransport transport{loop};
  FakeMainView view;
  FakeDialogs dialogs;
  FakeDesktop desktop;
  FakeUpdates updates;
  // Declared last because it is built from the members above, and members are initialised in
  // declaration order; on the way out it is destroyed before them.
  CNorvaneDlg dlg{{loop, transport, view, messages, dialogs, desktop, updates}};
};

TEST_F(CommandsEndToEnd, ConsecutiveAddressesForThreeCameras) {
  ScanAll();
  SelectCameras({1, 2, 3});
  dialogs.ipChange = [](CIpChangeDlg&, FakeDialogControls& c) {
    c.SetText(CIpChangeDlg::IDC_IP_ADDR, "127.20.0.7");
    c.SetText(CIpChangeDlg::IDC_GATEWAY, "127.20.0.1");
    return DialogAnswer::kOk;
  };
  dlg.OnCommandButton(IDC_IP_CHANGE);
  AwaitThenStopScan([&] {
    // Three rows do not yet prove the change, so the wait also asks for the new addresses. The
    // null checks come first because a camera that has not answered has no row.
    return dlg.Table().RowCount() == 3 && Camera(1) && Camera(2) && Camera(3) &&
           Camera(1)->texts[COL_IP] == "127.20.0.7" && Camera(3)->texts[COL_IP] == "127.20.0.9";
  });
  // Rows are listed in the order the cameras answered; the addresses follow the table order.
  std::set<std::string> addresses;
  // A set drops duplicates: two cameras given the same address would leave two entries and fail
  // the comparison.
  for (int i = 0; i < 3; ++i) addresses.insert(dlg.Table().Row(i).texts[COL_IP]);
  EXPECT_EQ(addresses, (std::set<std::string>{"127.20.0.7", "127.20.0.8", "127.20.0.9"}));
  EXPECT_EQ(Camera(2)->texts[COL_GATEWAY], "127.20.0.1");
  EXPECT_EQ(Camera(2)->texts[COL_NET_MASK], "255.0.0.0") << "each camera keeps its own mask";
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(CommandsEndToEnd, DhcpOnThenIpChangeIsRefused) {
  ScanAll();
  SelectCameras({2});
  dialogs.select = [](CSelectDlg& d, FakeDialogControls&) {
    d.m_on = 1;
    return DialogAnswer::kOk;
  };
  dlg.OnCommandButton(IDC_DHCP);
  AwaitThenStopScan([&] { return Camera(2) && Camera(2)->texts[COL_DHCP] == "ON" && dlg.Table().RowCount() == 3; });
  EXPECT_EQ(Camera(1)->texts[COL_DHCP], "OFF") << "only the selected camera";

  SelectCameras({2});
  dlg.OnCommandButton(IDC_IP_CHANGE);
  EXPECT_EQ(messages.shown, std::vector<std::string>{"Please Change DHCP Mode OFF"});
}

TEST_F(CommandsEndToEnd, RebootRestartsTheRunTime) {
  ScanAll();
  const std::uint32_t before = Camera(3)->packet.Get(fields::runTime);
  // The later reading has to be below 60, which means something only if the camera was above 60
  // before the command.
  ASSERT_GT(before, 60u);
  SelectCameras({3});
  dlg.OnCommandButton(IDC_REBOOT);
  EXPECT_TRUE(dlg.IsScanning()) << "a new scan follows at once";
  AwaitThenStopScan([&] { return Camera(3) != nullptr && dlg.Table().RowCount() == 3; });
  EXPECT_LT(Camera(3)->packet.Get(fields::runTime), 60u);
  EXPECT_GT(Camera(1)->packet.Get(fields::runTime), 60u);
}

TEST_F(CommandsEndToEnd, MacChangeInAdminMode) {
  dlg.SetAdminMode(true);
  ScanAll();
  SelectCameras({1});
  dialogs.macChange = [](CMacChangeDlg&, FakeDialogControls& c) {
    c.SetText(CMacChangeDlg::IDC_MAC_EDIT, "02:4E:56:AB:CD:EF");
    return DialogAnswer::kOk;
  };
  dlg.OnCommandButton(IDC_MAC);
  // Searched by full text, since the last octet becomes EF (239) and Camera(1) can no longer find
  // it.
  const auto found = [&] {
    for (int i = 0; i < dlg.Table().RowCount(); ++i) {
      if (dlg.Table().Row(i).texts[COL_MAC] == "02:4E:56:AB:CD:EF") return true;
    }
    return false;
  };
  AwaitThenStopScan([&] { return found() && dlg.Table().RowCount() == 3; });
  EXPECT_EQ(Camera(1), nullptr) << "the old address is gone";
}

// Cameras that lose their commands: camera 2 takes no settings command, camera 3 no restart.
class CommandMarksEndToEnd : public CommandsEndToEnd {
 protected:
  CommandMarksEndToEnd()
      : CommandsEndToEnd(
            {"--cameras", "3", "--fault-ignore-settings", "2", "--fault-no-restart", "3", "--restart-ms", "500"}) {}

  // Camera(n) must have a row; the waits test it before they call this.
  const std::string& Mark(int n) const { return Camera(n)->texts[COL_LAST_COMMAND]; }
};

TEST_F(CommandMarksEndToEnd, ASettingsCommandIsMarkedAppliedOrNotAppliedWhenTheScanAfterItEnds) {
  ScanAll();
  SelectCameras({1, 2});
  dialogs.select = [](CSelectDlg& d, FakeDialogControls&) {
    d.m_on = 1;
    return DialogAnswer::kOk;
  };
  dlg.OnCommandButton(IDC_AUTO_IP);
  // Camera 1 is marked as soon as it answers the scan after the burst; the
  // operator then stops that scan, and its end judges camera 2.
  AwaitThenStopScan([&] { return Camera(1) && Camera(2) && Mark(1) == "applied" && dlg.Table().RowCount() == 3; });
  ASSERT_TRUE(dlg.Marks().IsFinal());
  EXPECT_EQ(Mark(1), "applied");
  EXPECT_EQ(Mark(2), "not applied");
  // Camera 3 was not selected, so it gets no mark and is in neither count of the summary.
  EXPECT_EQ(Mark(3), "");
  EXPECT_EQ(Camera(2)->texts[COL_AUTO], "OFF");
  EXPECT_EQ(dlg.Marks().Summary(), "Auto-IP: 1 applied, 1 not applied");
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(CommandMarksEndToEnd, ARestartIsMarkedRestartedOrNotBack) {
  ScanAll();
  SelectCameras({1, 3});
  dlg.OnCommandButton(IDC_REBOOT);
  // Camera 3 must have a row here and is still judged "not back": being listed does not count as
  // having restarted.
  AwaitThenStopScan([&] { return Camera(1) && Camera(3) && Mark(1) == "restarted"; });
  ASSERT_TRUE(dlg.Marks().IsFinal()) << "the operator's stop ends the wait";
  EXPECT_EQ(Mark(1), "restarted");
  EXPECT_EQ(Mark(3), "not back");
  EXPECT_EQ(dlg.Marks().Summary(), "Reboot: 1 restarted, 1 not back");
}

}  // namespace
}  // namespace norvane::testing

// A full scan while another host floods the reply port with malformed
// datagrams and replies from made-up cameras: every real camera is still
// listed with its own texts, and the made-up ones are listed like cameras.
#include <gtest/gtest.h>

#include "CameraFleet.h"
#include "CamsimProcess.h"
#include "FakeDesktop.h"
#include "FakeDialogs.h"
#include "FakeMainView.h"
#include "FakeUpdates.h"
#include "FloodSender.h"
#include "PrivateNetwork.h"
#include "RecordingMessages.h"
#include "app/NorvaneDlg.h"
#include "discovery/CameraText.h"
#include "discovery/RowTexts.h"
#include "discovery/UdpCameraTransport.h"
#include "net/PollEventLoop.h"

namespace norvane::testing {
namespace {

// Starts a scan of twenty simulated cameras, lets a flood sender loose on the same port and runs
// the loop until the scan ends by itself. The rows are then split by user ID: those of real
// cameras are checked text by text against the simulator's own factory settings, the rest are only
// counted.
TEST(Flood, RealCamerasAreListedWithTheirTextsWhileTheReplyPortIsFlooded) {
  NORVANE_REQUIRE_PRIVATE_NETWORK();
  CamsimProcess sim({"--cameras", "20"});
  ASSERT_EQ(sim.Error(), "");
  PollEventLoop loop;
  RecordingMessages messages;
  UdpCameraTransport transport(loop);
  FakeMainView view;
  FakeDialogs dialogs;
  FakeDesktop desktop;
  FakeUpdates updates;
  CNorvaneDlg dlg({loop, transport, view, messages, dialogs, desktop, updates});
  ASSERT_TRUE(dlg.OnInitDialog());

  dlg.OnCommandButton(IDC_START_SCAN);
  FloodSender flood(FloodPlan{});
  ASSERT_TRUE(loop.RunUntil([&] { return !dlg.IsScanning(); }, std::chrono::seconds(40))) << "the scan ends";
  EXPECT_TRUE(flood.Done()) << flood.Sent() << " sent";

  camsim::FleetOptions fleet;
  fleet.cameras = 20;
  int real = 0, madeUp = 0;
  for (int i = 0; i < dlg.Table().RowCount(); ++i) {
    const CameraRow& row = dlg.Table().Row(i);
    // rfind with position 0 matches only at the start, so this tests for the prefix.
    if (row.texts[COL_USER_ID].rfind("camera-", 0) != 0) {
      ++madeUp;
      continue;
    }
    ++real;
    const int n = row.packet.Get(fields::macAddr)[5];
    ASSERT_GE(n, 1);
    ASSERT_LE(n, 20);
    // FactorySettings takes an index from 0: a MAC address ending in 05 is camera 5, index 4. The
    // range checks above keep the index within 0 to 19.
    const camsim::CameraSettings s = camsim::CameraFleet::FactorySettings(fleet, n - 1);
    EXPECT_EQ(row.texts[COL_MAC], FormatMacUpper(s.mac));
    EXPECT_EQ(row.texts[COL_IP], FormatIpAddr(s.ip));
    EXPECT_EQ(row.texts[COL_FW_VERSION], "1100");
    EXPECT_EQ(row.texts[COL_USER_ID], s.userId);
  }
  EXPECT_EQ(real, 20) << "every real camera, once";
  // UDP may drop datagrams, so the flood's count has room below; the real cameras' count has none.
  EXPECT_GT(madeUp, 9'000) << "made-up cameras are listed: nothing tells them from real ones";
  EXPECT_LE(madeUp, 10'000);
  EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
}  // namespace norvane::testing

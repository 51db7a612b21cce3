// A full scan while another host floods the reply port with malformed
// datagrams and replies from made-up cameras: every real camera is still
// listed with its own texts, and the one address the made-up cameras come
// from is told as a flooding source, held to a few rows that answer nothing.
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
    if (row.texts[COL_USER_ID].rfind("camera-", 0) != 0) {
      ++madeUp;
      EXPECT_FALSE(row.answered) << "a flooding source's record is no camera to act on";
      continue;
    }
    ++real;
    const int n = row.packet.Get(fields::macAddr)[5];
    ASSERT_GE(n, 1);
    ASSERT_LE(n, 20);
    const camsim::CameraSettings s = camsim::CameraFleet::FactorySettings(fleet, n - 1);
    EXPECT_EQ(row.texts[COL_MAC], FormatMacUpper(s.mac));
    EXPECT_EQ(row.texts[COL_IP], FormatIpAddr(s.ip));
    EXPECT_EQ(row.texts[COL_FW_VERSION], "1100");
    EXPECT_EQ(row.texts[COL_USER_ID], s.userId);
  }
  EXPECT_EQ(real, 20) << "every real camera, once";
  EXPECT_LE(madeUp, kFloodRowsPerSource) << "the flooding source is held to a few rows";
  const std::vector<FloodingSource> floods = dlg.Scan().Floods();
  ASSERT_EQ(floods.size(), 1u);
  EXPECT_EQ(FormatIpAddr(floods[0].source), "127.0.0.1") << "the flood's own address, not a camera's";
  EXPECT_GT(floods[0].macs, 9'000) << "every made-up MAC address is counted";
  EXPECT_LE(floods[0].macs, 10'000);
  loop.RunUntil([] { return false; }, std::chrono::milliseconds(50));  // the status line follows posted
  const std::string status = view.controls[IDC_STATUS_LINE].text + "\n" + view.controls[IDC_STATUS_LINE].toolTip;
  EXPECT_NE(status.find("127.0.0.1 answers for "), std::string::npos) << status;
  EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
}  // namespace norvane::testing

#include "DialogHarness.h"
#include "discovery/CameraText.h"

namespace norvane::testing {
namespace {

class CommandBursts : public DialogHarness {
 protected:
  void SetUp() override {
    DialogHarness::SetUp();
    ListCameras(4);
  }

  // The IP change dialog as the operator fills it in.
  void OnIpDialogType(Ipv4Octets address, Ipv4Octets gateway) {
    // Captures by value because the script runs later, at the button press, when this function's
    // parameters no longer exist.
    dialogs.ipChange = [=](CIpChangeDlg&, FakeDialogControls& c) {
      c.SetText(CIpChangeDlg::IDC_IP_ADDR, FormatIpAddr(address));
      c.SetText(CIpChangeDlg::IDC_GATEWAY, FormatIpAddr(gateway));
      return DialogAnswer::kOk;
    };
  }

  std::vector<std::string> NewAddresses(const std::vector<CameraPacket>& sent) const {
    std::vector<std::string> out;
    for (const CameraPacket& p : sent) out.push_back(FormatIpAddr(p.Get(fields::newIpAddr)));
    return out;
  }
};

TEST_F(CommandBursts, OneCameraGetsFiveCopiesOfTheDialogsDatagramThenAScan) {
  Select({1});
  OnIpDialogType({10, 0, 0, 150}, {10, 0, 0, 1});
  dlg.OnCommandButton(IDC_IP_CHANGE);
  ASSERT_TRUE(dlg.Bursts().IpCommand());
  // Copied before the first tick, so the comparison after five sends can tell whether sending
  // altered the stored command.
  const CameraPacket stored = dlg.Bursts().IpCommand()->packet;

  for (int tick = 1; tick <= 5; ++tick) {
    // Stops 1 ms short of each tick and then steps onto it. For tick 3 that means two datagrams at
    // 599 ms and three at 600 ms.
    loop.AdvanceBy(ms(199));
    EXPECT_EQ(Sent(OPC_SET_IP).size(), static_cast<std::size_t>(tick - 1));
    loop.AdvanceBy(ms(1));
    EXPECT_EQ(Sent(OPC_SET_IP).size(), static_cast<std::size_t>(tick)) << "at " << tick * 200 << " ms";
  }
  CameraPacket expected = stored;
  // Sending stamps the opcode on a copy of the stored packet, so the expected datagram goes
  // through the same step.
  MakeCommand(expected, OPC_SET_IP);
  for (const CameraPacket& p : Sent(OPC_SET_IP)) EXPECT_EQ(p, expected);
  EXPECT_EQ(dlg.Bursts().IpCommand()->packet.opcode(), stored.opcode()) << "the stored datagram is a template";
  EXPECT_FALSE(dlg.IsScanning());

  loop.AdvanceBy(ms(200));  // the sixth tick ends the burst with a scan
  EXPECT_TRUE(dlg.IsScanning());
  EXPECT_FALSE(dlg.IsBurstRunning(TIMER_IP_CHANGE));
  EXPECT_FALSE(dlg.Bursts().IpCommand());
  EXPECT_EQ(Sent(OPC_SET_IP).size(), 5u);
}

TEST_F(CommandBursts, SeveralCamerasGetConsecutiveFourthOctetsWithoutCarry) {
  Select({0, 2, 3});
  OnIpDialogType({192, 168, 7, 254}, {192, 168, 7, 1});
  dlg.OnCommandButton(IDC_IP_CHANGE);
  // With several rows selected, the dialog's route asks for consecutive addresses by itself.
  EXPECT_EQ(dlg.Bursts().IpCommand()->continuous, 1);
  loop.AdvanceBy(ms(1000));
  const auto sent = Sent(OPC_SET_IP);
  ASSERT_EQ(sent.size(), 15u);
  for (std::size_t tick = 0; tick < 5; ++tick) {
    // One tick sends to all selected rows before the next tick begins, so tick index 2 owns
    // datagrams 6 to 8.
    const std::vector<CameraPacket> one(sent.begin() + tick * 3, sent.begin() + tick * 3 + 3);
    // Camera k gets the fourth octet 254 + k modulo 256: 254, 255, then 0 with the third octet
    // still 7. Each tick starts again from the typed address, so the repeats are identical.
    EXPECT_EQ(NewAddresses(one), (std::vector<std::string>{"192.168.7.254", "192.168.7.255", "192.168.7.0"}))
        << "tick " << tick + 1;
  }
}

TEST_F(CommandBursts, SeveralCamerasKeepTheirOwnMaskAndDnsServers) {
  // Gives the two rows different records, so a value copied from the first camera to the second
  // would show.
  dlg.Table().Row(0).packet.Set(fields::netMask, {255, 0, 0, 0});
  dlg.Table().Row(1).packet.Set(fields::dns1, {9, 9, 9, 9});
  const CameraPacket before[] = {dlg.Table().Row(0).packet, dlg.Table().Row(1).packet};
  Select({0, 1});
  OnIpDialogType({10, 1, 1, 10}, {10, 1, 1, 1});
  dlg.OnCommandButton(IDC_IP_CHANGE);
  loop.AdvanceBy(ms(200));
  const auto sent = Sent(OPC_SET_IP);
  ASSERT_EQ(sent.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    // Expects the row's own record with only the opcode, new address and gateway replaced.
    // Comparing whole packets makes any other field taken from the dialog fail. Camera 1 gets
    // 10.1.1.11.
    CameraPacket expected = before[i];
    MakeCommand(expected, OPC_SET_IP);
    expected.Set(fields::newIpAddr, {10, 1, 1, static_cast<std::uint8_t>(10 + i)});
    expected.Set(fields::gateway, {10, 1, 1, 1});
    EXPECT_EQ(sent[i], expected) << "camera " << i;
  }
}

TEST_F(CommandBursts, SeveralCamerasTakeTheDialogsGatewayUnlessEachKeepsItsOwn) {
  const struct {
    const char* name;
    bool keepOwn;
    std::vector<std::string> gateways;  // sent to the three cameras on every tick
  } cases[] = {
      {"the window: the dialog's gateway for all", false, {"10.0.0.254", "10.0.0.254", "10.0.0.254"}},
      {"each keeps its own", true, {"10.0.0.254", "10.0.1.254", "10.0.2.254"}},
  };
  // Only the address is typed: the gateway stays as the dialog showed it, the first camera's.
  dialogs.ipChange = [](CIpChangeDlg&, FakeDialogControls& c) {
    c.SetText(CIpChangeDlg::IDC_IP_ADDR, "10.7.7.1");
    return DialogAnswer::kOk;
  };
  for (const auto& c : cases) {
    ListCameras(3);  // the previous case's scan emptied the table
    // Cameras behind different routers.
    for (std::uint8_t row = 0; row < 3; ++row) dlg.Table().Row(row).packet.Set(fields::gateway, {10, 0, row, 254});
    Select({0, 1, 2});
    if (c.keepOwn) {
      // A script's IP change: no dialog, each camera keeps its gateway.
      CameraPacket command = dlg.Table().Row(0).packet;
      command.Set(fields::newIpAddr, {10, 7, 7, 1});
      ASSERT_TRUE(dlg.Operations().StartIpChange({command, 3, true, true}));
    } else {
      dlg.OnCommandButton(IDC_IP_CHANGE);
    }
    loop.AdvanceBy(ms(1000));
    const auto sent = Sent(OPC_SET_IP);
    ASSERT_EQ(sent.size(), 15u) << c.name;
    std::vector<std::string> gateways, addresses;
    for (const CameraPacket& p : sent) {
      gateways.push_back(FormatIpAddr(p.Get(fields::gateway)));
      addresses.push_back(FormatIpAddr(p.Get(fields::newIpAddr)));
    }
    for (std::size_t tick = 0; tick < 5; ++tick) {
      EXPECT_EQ(std::vector<std::string>(gateways.begin() + tick * 3, gateways.begin() + tick * 3 + 3), c.gateways)
          << c.name << ", tick " << tick + 1;
      EXPECT_EQ(std::vector<std::string>(addresses.begin() + tick * 3, addresses.begin() + tick * 3 + 3),
                (std::vector<std::string>{"10.7.7.1", "10.7.7.2", "10.7.7.3"}))
          << c.name << ", tick " << tick + 1;
    }
    loop.AdvanceBy(ms(17'000));  // the scan that follows ends
  }
}

TEST_F(CommandBursts, WithoutContinuousEveryCameraGetsTheSameAddress) {
  Select({0, 1, 2});
  CameraPacket packet = dlg.Table().Row(0).packet;
  packet.Set(fields::newIpAddr, {10, 9, 9, 9});
  // Calls the send directly, without a timer, so one call is one round of three datagrams. The 0
  // turns consecutive addresses off.
  EXPECT_TRUE(dlg.SendIpChange(3, 0, &packet));
  EXPECT_EQ(NewAddresses(Sent(OPC_SET_IP)), (std::vector<std::string>(3, "10.9.9.9")));
  // A null packet is refused before anything goes out, so the count stays at three.
  EXPECT_FALSE(dlg.SendIpChange(3, 1, nullptr));
  EXPECT_EQ(Sent(OPC_SET_IP).size(), 3u);
}

TEST_F(CommandBursts, StartingARunningBurstAgainSendsFiveFromTheRestart) {
  Select({0});
  dlg.OnCommandButton(IDC_DHCP);
  loop.AdvanceBy(ms(600));
  ASSERT_EQ(Sent(OPC_SET_DHCP).size(), 3u);
  dlg.OnCommandButton(IDC_DHCP);
  loop.AdvanceBy(ms(1000));
  // Three sends before the restart plus a full five after it. Had the tick count carried on, the
  // old burst would have ended with a scan 600 ms after the second press.
  EXPECT_EQ(Sent(OPC_SET_DHCP).size(), 8u);
  EXPECT_FALSE(dlg.IsScanning());
  loop.AdvanceBy(ms(200));
  EXPECT_TRUE(dlg.IsScanning());
}

TEST_F(CommandBursts, DeselectingEverythingSilencesTheBurstButItStillEndsWithAScan) {
  Select({0, 1});
  dlg.OnCommandButton(IDC_AUTO_IP);
  loop.AdvanceBy(ms(400));
  ASSERT_EQ(Sent(OPC_SET_AUTO_IP).size(), 4u);
  // The selection is read at each tick, not when the burst starts. Later ticks therefore find no
  // target, but they still count towards the sixth.
  dlg.Table().SetSelected(0, false);
  dlg.Table().SetSelected(1, false);
  loop.AdvanceBy(ms(600));
  EXPECT_EQ(Sent(OPC_SET_AUTO_IP).size(), 4u);
  loop.AdvanceBy(ms(200));
  EXPECT_TRUE(dlg.IsScanning());
}

TEST_F(CommandBursts, StartScanDuringABurstWaitsForItsEndAndThatScanRunsItsCourse) {
  Select({0});
  dlg.OnCommandButton(IDC_DHCP);
  loop.AdvanceBy(ms(400));
  dlg.OnCommandButton(IDC_START_SCAN);  // the operator asks for a scan meanwhile
  loop.RunPending();
  EXPECT_FALSE(dlg.IsScanning()) << "a scan now would empty the table the burst sends to";
  EXPECT_EQ(dlg.Table().RowCount(), 4);
  const std::string waiting = view.Text(IDC_STATUS_LINE);
  EXPECT_NE(waiting.find("Scan starts once the command is sent"), std::string::npos) << waiting;

  loop.AdvanceBy(ms(800));  // the burst sends the rest and ends with the scan asked for
  EXPECT_EQ(Sent(OPC_SET_DHCP).size(), 5u);
  EXPECT_TRUE(dlg.IsScanning());
  const std::string scanning = view.Text(IDC_STATUS_LINE);
  EXPECT_EQ(scanning.find("Scan starts once"), std::string::npos) << scanning;
  const int searches = SearchesSent();
  loop.AdvanceBy(ms(1500));
  EXPECT_TRUE(dlg.IsScanning()) << "nothing stops it early";
  EXPECT_GT(SearchesSent(), searches);
}

TEST_F(CommandBursts, ABurstEndingDuringTheOperatorsScanLeavesThatScanRunning) {
  dlg.OnCommandButton(IDC_START_SCAN);
  loop.AdvanceBy(ms(300));
  Reply(MakeReply(1));
  Select({0});
  dlg.OnCommandButton(IDC_DHCP);  // as the context menu allows while a scan runs
  loop.AdvanceBy(ms(1200));
  EXPECT_EQ(Sent(OPC_SET_DHCP).size(), 5u);
  loop.AdvanceBy(ms(2000));  // past the closing second a stopped scan would have
  EXPECT_TRUE(dlg.IsScanning()) << "the burst's end never stops a scan the operator started";
}

TEST_F(CommandBursts, MacAndIpBurstsEachSendTheirOwnDatagram) {
  Select({2});
  dialogs.macChange = [](CMacChangeDlg&, FakeDialogControls& c) {
    c.SetText(CMacChangeDlg::IDC_MAC_EDIT, "02:AA:BB:CC:DD:EE");
    return DialogAnswer::kOk;
  };
  dlg.OnCommandButton(IDC_MAC);
  loop.AdvanceBy(ms(200));
  OnIpDialogType({10, 0, 0, 77}, {10, 0, 0, 1});
  dlg.OnCommandButton(IDC_IP_CHANGE);  // as the context menu allows while the MAC burst runs
  // The MAC burst is now 1200 ms old and has had its sixth tick, while the IP burst is 1000 ms old
  // and has only sent its fifth copy. That gap is what lets the last two checks tell their stored
  // datagrams apart.
  loop.AdvanceBy(ms(1000));

  const auto mac = Sent(OPC_SET_MAC);
  ASSERT_EQ(mac.size(), 5u);
  for (const CameraPacket& p : mac) {
    EXPECT_EQ(FormatMacUpper(p.Get(fields::newMacAddr)), "02:AA:BB:CC:DD:EE");
    EXPECT_EQ(p.Get(fields::opFlag), 1);
    // Row 2 holds camera 3. The packet names the camera by its current address here and carries
    // the typed one in a separate field.
    EXPECT_EQ(p.Get(fields::macAddr)[5], 3) << "the selected camera's own identity";
  }
  const auto ip = Sent(OPC_SET_IP);
  ASSERT_EQ(ip.size(), 5u);
  for (const CameraPacket& p : ip) EXPECT_EQ(FormatIpAddr(p.Get(fields::newIpAddr)), "10.0.0.77");
  EXPECT_FALSE(dlg.Bursts().MacCommand()) << "the MAC burst released its own datagram";
  EXPECT_TRUE(dlg.Bursts().IpCommand()) << "and left the IP burst's alone";
}

TEST_F(CommandBursts, ClosingTheWindowStopsEveryBurst) {
  Select({0});
  dlg.OnCommandButton(IDC_DHCP);
  dlg.OnCommandButton(IDC_IP_CHANGE);
  loop.AdvanceBy(ms(200));
  dlg.OnDestroy();
  // Taken after the window is destroyed, because the tick at 200 ms has already sent. The count
  // covers every opcode, so a closing scan's searches would be noticed too.
  const std::size_t sent = transport.sent.size();
  loop.AdvanceBy(ms(5000));
  EXPECT_EQ(transport.sent.size(), sent);
  EXPECT_FALSE(dlg.Bursts().IpCommand());
}

}  // namespace
}  // namespace norvane::testing

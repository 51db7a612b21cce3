/*
 * Runs whole camera scans against a fake view and transport on a virtual clock, so that each
 * timing can be checked to the millisecond. A press of IDC_START_SCAN starts a scan, AdvanceBy
 * fires its 300 ms ticks, and replies fed in between pass through the scan into the table, the
 * echoes and the button states. A second press or the 50th tick leads into a closing second, after
 * which the receive side stops. The tests share only what the fixture provides, so where sent
 * packets are counted after an earlier step, transport.sent is cleared first.
 */
#include "DialogHarness.h"
#include "discovery/CameraText.h"

namespace norvane::testing {
namespace {

using ScanCycle = DialogHarness;

// True only when the whole group is in the given state. A half-enabled group therefore fails for
// both true and false, so GroupEnabled(view, false) is a stronger check than !GroupEnabled(view,
// true).
bool GroupEnabled(FakeMainView& view, bool enabled) {
  for (int id : kCommandButtonGroup) {
    if (view.Enabled(id) != enabled) return false;
  }
  return true;
}

bool MenuKeysDisabled(FakeMainView& view) {
  for (int id : kMenuKeys) {
    if (view.Enabled(id)) return false;
  }
  return true;
}

TEST_F(ScanCycle, FullTimelineFromStartToTheButtonsComingBack) {
  dlg.OnCommandButton(IDC_START_SCAN);
  EXPECT_TRUE(dlg.IsScanning());
  EXPECT_EQ(view.Text(IDC_START_SCAN), "STOP");
  EXPECT_FALSE(view.headerEnabled);
  EXPECT_TRUE(GroupEnabled(view, false));

  // 299 ms and then 1 ms pin the first tick to exactly 300 ms; the same split is used below for
  // the last tick and for the end of the closing second.
  loop.AdvanceBy(ms(299));
  EXPECT_EQ(SearchesSent(), 0) << "nothing is sent before the first tick";
  loop.AdvanceBy(ms(1));
  ASSERT_EQ(SearchesSent(), 1);
  EXPECT_EQ(transport.sent[0], BuildSearchRequest(300)) << "stamped with the tick count";
  EXPECT_EQ(view.progress, 1);
  EXPECT_EQ(view.progressMax, 50);

  Reply(MakeReply(1));
  // 300 + 49 * 300 - 1 = 14,999 ms since the start, one millisecond short of the 50th tick at
  // 15,000 ms.
  loop.AdvanceBy(ms(49 * 300 - 1));
  EXPECT_EQ(SearchesSent(), 49);
  EXPECT_EQ(view.progress, 49);
  loop.AdvanceBy(ms(1));  // the 50th tick sends and stops
  EXPECT_EQ(SearchesSent(), 50);
  EXPECT_EQ(view.progress, 0);
  EXPECT_FALSE(view.Enabled(IDC_START_SCAN)) << "disabled for the closing second";
  EXPECT_EQ(transport.stops, 0) << "the reply socket stays open for stragglers";

  Reply(MakeReply(2));  // late, during the closing second
  loop.AdvanceBy(ms(999));
  EXPECT_EQ(transport.stops, 0);
  loop.AdvanceBy(ms(1));
  EXPECT_EQ(transport.stops, 1);
  EXPECT_FALSE(dlg.IsScanning());
  EXPECT_TRUE(view.Enabled(IDC_START_SCAN));
  EXPECT_EQ(view.Text(IDC_START_SCAN), "START SCAN");
  EXPECT_TRUE(view.headerEnabled);
  EXPECT_TRUE(GroupEnabled(view, true));
  EXPECT_TRUE(MenuKeysDisabled(view));
  // One row is from the reply after the first tick and one from the late reply, so the closing
  // second still feeds the table.
  EXPECT_EQ(dlg.Table().RowCount(), 2);

  // A minute would hold 200 more ticks, so a timer left running would show up here.
  loop.AdvanceBy(ms(60'000));
  EXPECT_EQ(SearchesSent(), 50) << "nothing runs after the scan";
}

TEST_F(ScanCycle, ButtonsComeBackOnlyAfterADatagramOfAnAcceptedLength) {
  ScanWith({});
  EXPECT_TRUE(GroupEnabled(view, false)) << "no reply at all";

  CameraPacket unusable = MakeReply(1);
  // Clearing the magic keeps the datagram's length, which separates the two effects: no row is
  // listed, yet the buttons return.
  unusable.Set(fields::magic, 0);
  ScanWith({unusable});
  EXPECT_EQ(dlg.Table().RowCount(), 0);
  EXPECT_TRUE(GroupEnabled(view, true)) << "a datagram of the right size counts even when it is no reply";
}

TEST_F(ScanCycle, StopAfterThreeTicksKeepsListeningOneSecond) {
  dlg.OnCommandButton(IDC_START_SCAN);
  loop.AdvanceBy(ms(900));
  ASSERT_EQ(view.progress, 3);
  // The same button stops a running scan. The closing second runs from 900 to 1,900 ms, where
  // ticks at 1,200, 1,500 and 1,800 would fall; the count of 3 below shows that they no longer
  // send.
  dlg.OnCommandButton(IDC_START_SCAN);
  EXPECT_EQ(view.progress, 0);
  EXPECT_FALSE(view.Enabled(IDC_START_SCAN));
  Reply(MakeReply(5));
  loop.AdvanceBy(ms(1000));
  EXPECT_EQ(SearchesSent(), 3);
  EXPECT_EQ(view.Text(IDC_START_SCAN), "START SCAN");
  EXPECT_EQ(dlg.Table().RowCount(), 1) << "a reply in the closing second is listed";
}

TEST_F(ScanCycle, StopIssuedAgainWhileStoppingRestartsTheClosingSecond) {
  dlg.OnCommandButton(IDC_START_SCAN);
  loop.AdvanceBy(ms(300));
  dlg.OnCommandButton(IDC_START_SCAN);
  // The first stop came at 300 ms and the second comes at 900 ms. The socket must therefore stay
  // open until 1,900 ms; had the first closing second kept running, it would have closed at 1,300
  // ms.
  loop.AdvanceBy(ms(600));
  dlg.OnCommandButton(IDC_START_SCAN);  // as a burst's end would while the scan closes
  loop.AdvanceBy(ms(999));
  EXPECT_EQ(transport.stops, 0);
  loop.AdvanceBy(ms(1));
  EXPECT_EQ(transport.stops, 1);
}

TEST_F(ScanCycle, ACameraAnsweringEveryRequestHasOneRowWithItsLatestTick) {
  dlg.OnCommandButton(IDC_START_SCAN);
  for (std::uint32_t i = 1; i <= 50; ++i) {
    loop.AdvanceBy(ms(300));
    CameraPacket reply = MakeReply(1);
    reply.Set(fields::searchTick, 1000 + i);
    // The last pass replies after the 50th tick, already in the closing second, and its stamp 1000
    // + 50 is the one the row must hold.
    Reply(reply);
  }
  ASSERT_EQ(dlg.Table().RowCount(), 1);
  EXPECT_EQ(dlg.Table().Row(0).packet.Get(fields::searchTick), 1050u);
}

TEST_F(ScanCycle, EverySearchReplyIsToldWhetherListedOrARepeat) {
  // Declared before the connection whose callback captures it by reference, so it is destroyed
  // after that connection.
  std::vector<int> told;  // the last MAC byte of each reply told
  const Connection replyTold = dlg.events.replyReceived.Connect(
      [&](const CameraPacket& reply) { told.push_back(reply.Get(fields::macAddr)[5]); });
  dlg.OnCommandButton(IDC_START_SCAN);
  CameraPacket notAReply = MakeReply(3);
  // Right magic but the wrong opcode: of the five records below, only this one is missing from the
  // told list, while the repeats of camera 1 are in it.
  notAReply.Set(fields::opcode, OPC_LISTED);
  for (const CameraPacket& record : {MakeReply(1), MakeReply(2), MakeReply(1), notAReply, MakeReply(1)}) {
    Reply(record);
  }
  EXPECT_EQ(told, (std::vector<int>{1, 2, 1, 1}));
  EXPECT_EQ(dlg.Table().RowCount(), 2) << "the repeats are still not listed";
}

TEST_F(ScanCycle, OnlyCamerasJoiningANonEmptyTableHearTheirReplyBack) {
  dlg.OnCommandButton(IDC_START_SCAN);
  loop.AdvanceBy(ms(300));  // the cameras answer the first search
  // Drops the search request, so that what is left in sent is echoes alone.
  transport.sent.clear();
  CameraPacket second = MakeReply(2);
  // A value set on purpose, so that an echo built from scratch instead of copied from the reply
  // would differ.
  second.Set(fields::opFlag, 9);
  Reply(MakeReply(1));
  EXPECT_TRUE(transport.sent.empty()) << "the first camera gets nothing";
  Reply(second);
  ASSERT_EQ(transport.sent.size(), 1u);
  CameraPacket expected = second;
  expected.Set(fields::opcode, OPC_LISTED);
  EXPECT_EQ(transport.sent[0], expected) << "the reply echoed as OPC_LISTED, otherwise byte for byte";
  EXPECT_EQ(dlg.Table().Row(1).packet.opcode(), OPC_LISTED) << "the row keeps the record as sent";
  // The record still carries its search reply opcode, so it is the known MAC address that holds
  // back a second echo.
  Reply(second);
  EXPECT_EQ(transport.sent.size(), 1u) << "a listed camera is not told again";
}

TEST_F(ScanCycle, QorFirmwareIsNeverListedButOtherCasesAre) {
  dlg.OnCommandButton(IDC_START_SCAN);
  // The match is on the exact case of the leading text: "Qor2.0" is dropped, while the shorter
  // "Qo" and the spellings "qor2.0" and "QOR2.0" pass, which leaves camera 2 in row 0.
  Reply(MakeReply(1, "Qor2.0"));
  Reply(MakeReply(2, "Qo"));
  Reply(MakeReply(3, "qor2.0"));
  Reply(MakeReply(4, "QOR2.0"));
  ASSERT_EQ(dlg.Table().RowCount(), 3);
  EXPECT_EQ(FormatMacUpper(dlg.Table().Row(0).packet.Get(fields::macAddr)), "00:1A:2B:00:00:02");
  for (const CameraPacket& p : transport.sent) {
    EXPECT_NE(p.Get(fields::macAddr)[5], 1) << "nothing was sent for the Qor camera";
  }
}

TEST_F(ScanCycle, RepliesOtherThanSearchRepliesAreDropped) {
  dlg.OnCommandButton(IDC_START_SCAN);
  CameraPacket wrongOpcode = MakeReply(1);
  wrongOpcode.Set(fields::opcode, OPC_LISTED);
  CameraPacket wrongMagic = MakeReply(2);
  // One changed byte is enough for the record to be dropped, even with the right opcode.
  wrongMagic.bytes[11] = 'X';
  Reply(wrongOpcode);
  Reply(wrongMagic);
  EXPECT_EQ(dlg.Table().RowCount(), 0);
}

TEST_F(ScanCycle, ARowKeepsWhatItShowedFirstUntilTheNextScan) {
  dlg.OnCommandButton(IDC_START_SCAN);
  Reply(MakeReply(1));
  CameraPacket moved = MakeReply(1);
  // Same MAC address, new IP address: both the shown text and the stored packet keep the first
  // address, although a repeat does refresh the stored searchTick.
  moved.Set(fields::ipAddr, {10, 0, 9, 9});
  moved.Set(fields::runTime, 5);
  Reply(moved);
  EXPECT_EQ(dlg.Table().Row(0).texts[COL_IP], "10.0.0.1");
  EXPECT_EQ(FormatIpAddr(dlg.Table().Row(0).packet.Get(fields::ipAddr)), "10.0.0.1");
}

TEST_F(ScanCycle, ANewScanEmptiesTheTable) {
  ScanWith({MakeReply(1), MakeReply(2)});
  ASSERT_EQ(dlg.Table().RowCount(), 2);
  dlg.OnCommandButton(IDC_START_SCAN);
  // The table is emptied by the press itself, before the first tick.
  EXPECT_EQ(dlg.Table().RowCount(), 0);
}

TEST_F(ScanCycle, ReceiveSocketFailureLeavesEverythingIdle) {
  ScanWith({MakeReply(1)});
  transport.receiveSocketWorks = false;
  transport.sent.clear();
  dlg.OnCommandButton(IDC_START_SCAN);
  EXPECT_FALSE(dlg.IsScanning());
  EXPECT_EQ(view.Text(IDC_START_SCAN), "START SCAN");
  // The old row survives because a failed start must not empty the table.
  EXPECT_EQ(dlg.Table().RowCount(), 1);
  loop.AdvanceBy(ms(1000));
  EXPECT_EQ(SearchesSent(), 0);
}

TEST_F(ScanCycle, AReceiveThreadThatCannotStartEndsTheScanOnce) {
  ScanWith({MakeReply(1)});
  ASSERT_TRUE(GroupEnabled(view, true));
  transport.receiveThreadStarts = false;
  transport.sent.clear();
  // The scan above has already stopped the transport, so only the difference counts.
  const int stopsBefore = transport.stops;
  dlg.OnCommandButton(IDC_START_SCAN);
  EXPECT_FALSE(dlg.IsScanning());
  EXPECT_EQ(messages.shown, std::vector<std::string>{"Recv Thread Create Failed!"}) << "told once";
  EXPECT_FALSE(transport.receiveSocketOpen) << "the reply port is given back";
  // The socket was already open when the thread failed, so this path has to stop the transport to
  // release it.
  EXPECT_EQ(transport.stops, stopsBefore + 1);
  loop.AdvanceBy(ms(60'000));
  EXPECT_EQ(SearchesSent(), 0) << "nothing restarts it";
  EXPECT_FALSE(dlg.IsScanning());
  EXPECT_EQ(view.Text(IDC_START_SCAN), "START SCAN");
  EXPECT_TRUE(view.Enabled(IDC_START_SCAN));
  EXPECT_TRUE(view.headerEnabled);
  EXPECT_TRUE(GroupEnabled(view, true)) << "as after the scan before";
  EXPECT_EQ(dlg.Table().RowCount(), 1);
}

TEST_F(ScanCycle, AScanThatCannotStartAfterACommandGivesTheButtonsBack) {
  ScanWith({MakeReply(1)});
  dlg.Table().SetSelected(0, true);
  for (bool threadFails : {false, true}) {
    SCOPED_TRACE(threadFails ? "receive thread" : "reply port");
    // Exactly one of the two start steps fails in each pass: the reply port first, then the
    // thread. The selected row outlives the first failed start and serves the second pass too.
    transport.receiveSocketWorks = threadFails;
    transport.receiveThreadStarts = !threadFails;
    dlg.OnCommandButton(IDC_DHCP);  // the burst ends by starting a scan
    ASSERT_TRUE(GroupEnabled(view, false));
    loop.AdvanceBy(ms(1300));
    EXPECT_FALSE(dlg.IsBurstRunning(TIMER_DHCP));
    EXPECT_FALSE(dlg.IsScanning());
    // The command disabled the group and a scan's end would normally enable it again; with no scan
    // running, the failed start has to do so.
    EXPECT_TRUE(GroupEnabled(view, true));
  }
}

TEST_F(ScanCycle, RowsAreNumberedWhenCreatedAndNeverRenumbered) {
  ScanWith({MakeReply(1), MakeReply(2), MakeReply(3)});
  dlg.OnCommandButton(IDC_START_SCAN);  // a new scan numbers from 1 again
  Reply(MakeReply(7));
  Reply(MakeReply(8));
  // Cameras 7 and 8 got numbers 1 and 2. After the delete one row is left, so camera 9 gets 1 + 1
  // = 2, the same as camera 8.
  dlg.Table().DeleteRow(0);
  Reply(MakeReply(9));
  ASSERT_EQ(dlg.Table().RowCount(), 2);
  EXPECT_EQ(dlg.Table().Row(0).texts[COL_NUMBER], "2");
  EXPECT_EQ(dlg.Table().Row(1).texts[COL_NUMBER], "2")
      << "numbered from the row count at insertion, so numbers can repeat";
}

TEST_F(ScanCycle, TheLastListedCameraDecidesTheModeChoices) {
  CameraPacket dhcpOn = MakeReply(1);
  dhcpOn.SetFlag(FLAG_DHCP, true);
  CameraPacket autoOn = MakeReply(2);
  autoOn.SetFlag(FLAG_AUTO_IP, true);
  ScanWith({dhcpOn, autoOn});
  // The first camera had DHCP on, but the choices are taken from the second alone and not merged
  // over the cameras.
  EXPECT_EQ(dlg.Bursts().Choices().dhcpOn, 0);
  EXPECT_EQ(dlg.Bursts().Choices().autoIpOn, 1);
}

TEST_F(ScanCycle, AFloodOfMadeUpCamerasFillsTheTableOnlyUpToItsLimit) {
  dlg.OnCommandButton(IDC_START_SCAN);
  loop.AdvanceBy(ms(300));  // made-up answers to the first search
  transport.sent.clear();
  CameraPacket reply = MakeReply(1);
  for (int i = 0; i < kMaxCameraRows + 10; ++i) {
    // The counter is spread over three bytes, so that each record has a MAC address of its own.
    reply.Set(fields::macAddr, {0x02, 0xEE, static_cast<std::uint8_t>(i >> 16), static_cast<std::uint8_t>(i >> 8),
                                static_cast<std::uint8_t>(i), 0x01});
    transport.Deliver(reply);
  }
  loop.RunPending();
  EXPECT_EQ(dlg.Table().RowCount(), kMaxCameraRows);
  EXPECT_EQ(dlg.Scan().CamerasDropped(), 10);
  // One less than the rows, since the first camera joined an empty table and gets no echo.
  EXPECT_EQ(transport.sent.size(), static_cast<std::size_t>(kMaxCameraRows - 1)) << "no echo for dropped ones";
  reply.Set(fields::macAddr, {0x02, 0xEE, 0, 0, 0, 0x01});  // the first one again
  reply.Set(fields::searchTick, 777);
  Reply(reply);
  EXPECT_EQ(dlg.Scan().CamerasDropped(), 10) << "a listed camera's repeat is still taken";
  EXPECT_EQ(dlg.Table().Row(0).packet.Get(fields::searchTick), 777u);
}

TEST_F(ScanCycle, ClosingTheWindowDuringAScanStopsTheReceiveSideFirst) {
  dlg.OnCommandButton(IDC_START_SCAN);
  loop.AdvanceBy(ms(600));
  dlg.OnDestroy();
  // Closing stops the receive side at once, without the closing second that a press of the button
  // brings.
  EXPECT_EQ(transport.stops, 1);
  EXPECT_FALSE(loop.IsTimerRunning(TIMER_SCAN));
  loop.AdvanceBy(ms(20'000));
  EXPECT_EQ(SearchesSent(), 2);
}

}  // namespace
}  // namespace norvane::testing

#include "DialogHarness.h"
#include "commands/ListOperations.h"

namespace norvane::testing {
namespace {

class ListOperations : public DialogHarness {
 protected:
  void SetUp() override {
    DialogHarness::SetUp();
    ListCameras(5);
  }
  // Names each row by the last byte of its MAC address, in table order. The five cameras listed
  // above give {1, 2, 3, 4, 5}, so both a missing and a moved row show.
  std::vector<int> Cameras() const {
    std::vector<int> out;
    for (int i = 0; i < dlg.Table().RowCount(); ++i) out.push_back(dlg.Table().Row(i).packet.Get(fields::macAddr)[5]);
    return out;
  }
};

TEST_F(ListOperations, DeleteRemovesEverySelectedRowKeepingTheOrder) {
  // Rows 1 and 3 hold cameras 2 and 4. Once row 1 is gone, camera 5 sits in row 3, so deleting by
  // the old indices in rising order would leave {1, 3, 4}.
  Select({1, 3});
  EXPECT_TRUE(dlg.RunListOp(ListOp::kDelete));
  EXPECT_EQ(Cameras(), (std::vector<int>{1, 3, 5}));
  // The count is what the operation found selected, so it outlives the rows.
  EXPECT_EQ(dlg.SelectedCount(), 2);
}

TEST_F(ListOperations, AllClearNeedsNoSelectionAndLeavesTheCount) {
  Select({0, 1, 2});
  dlg.RunListOp(ListOp::kWebViewer);  // counts three
  // Makes the present selection (2) differ from the last count (3), so a recount by kAllClear
  // would show.
  dlg.Table().SetSelected(1, false);
  EXPECT_TRUE(dlg.RunListOp(ListOp::kAllClear));
  EXPECT_EQ(dlg.Table().RowCount(), 0);
  EXPECT_EQ(dlg.SelectedCount(), 3);
}

TEST_F(ListOperations, NothingSelectedDoesNothingAndCountsZero) {
  Select({0, 1, 2});
  dlg.RunListOp(ListOp::kWebViewer);  // counts three
  for (int row : {0, 1, 2}) dlg.Table().SetSelected(row, false);
  EXPECT_FALSE(dlg.RunListOp(ListOp::kReboot));
  EXPECT_EQ(dlg.SelectedCount(), 0);
  EXPECT_TRUE(transport.sent.empty());
}

TEST_F(ListOperations, WebViewerAddressAlwaysCarriesThePort) {
  dlg.Table().Row(0).packet.Set(fields::ipAddr, {10, 0, 0, 7});
  dlg.Table().Row(0).packet.Set(fields::httpPort, 8080);
  dlg.Table().Row(0).packet.Set(fields::userId, "x; rm -rf ~");  // texts never reach the address
  // Row 1 stays as listed, which shows that port 80 is written out too.
  Select({0, 1});
  EXPECT_TRUE(dlg.RunListOp(ListOp::kWebViewer));
  EXPECT_EQ(desktop.opened, (std::vector<std::string>{"http://10.0.0.7:8080", "http://10.0.0.2:80"}));
}

TEST_F(ListOperations, WebViewerOpensTheAddressTheCameraAnswersFrom) {
  // What a record says of its own address is any host's word: the page is
  // opened where the camera answered from, as the upload sends there.
  const struct {
    const char* name;
    Ipv4Octets recordAddress;
    Ipv4Octets answeredFrom;
    const char* opened;
  } cases[] = {
      {"address mismatch", {10, 0, 0, 66}, {127, 0, 0, 9}, "http://127.0.0.9:80"},
      {"the same address", {127, 0, 0, 7}, {127, 0, 0, 7}, "http://127.0.0.7:80"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dlg.OnCommandButton(IDC_ALL_CLEAR);
    dlg.OnCommandButton(IDC_START_SCAN);
    loop.AdvanceBy(ms(300));
    CameraPacket record = MakeReply(1);
    record.Set(fields::ipAddr, c.recordAddress);
    Reply(record, {c.answeredFrom, "lo", {127, 0, 0, 1}, {}});
    loop.AdvanceBy(ms(16'000));
    ASSERT_EQ(dlg.Table().RowCount(), 1);
    desktop.opened.clear();
    Select({0});
    EXPECT_TRUE(dlg.RunListOp(ListOp::kWebViewer));
    EXPECT_EQ(desktop.opened, std::vector<std::string>{c.opened});
  }
}

TEST_F(ListOperations, EachSendingOperationSendsTheRowsRecordWithItsOpcode) {
  const struct {
    ListOp code;
    std::uint8_t opcode;
  } cases[] = {{ListOp::kUpdateComplete, OPC_UPDATE_COMPLETE},
               {ListOp::kReboot, OPC_REBOOT},
               {ListOp::kFactory, OPC_FACTORY},
               {ListOp::kCamZoomIn, OPC_ZOOM_IN_STEP},
               {ListOp::kCamZoomOut, OPC_ZOOM_OUT_STEP},
               {ListOp::kCamFullZoomIn, OPC_ZOOM_IN},
               {ListOp::kCamFullZoomOut, OPC_ZOOM_OUT},
               {ListOp::kCamFullZoomStop, OPC_ZOOM_STOP},
               {ListOp::kKeyUp, OPC_KEY_UP},
               {ListOp::kKeyDown, OPC_KEY_DOWN},
               {ListOp::kKeyLeft, OPC_KEY_LEFT},
               {ListOp::kKeyRight, OPC_KEY_RIGHT},
               {ListOp::kKeyCenter, OPC_KEY_CENTER}};
  Select({0, 4});
  for (const auto& c : cases) {
    // Copied before the run, because the operation writes the opcode into the row's own record.
    const CameraPacket a = dlg.Table().Row(0).packet, b = dlg.Table().Row(4).packet;
    transport.sent.clear();
    EXPECT_TRUE(dlg.RunListOp(c.code));
    ASSERT_EQ(transport.sent.size(), 2u) << static_cast<int>(c.code);
    CameraPacket ea = a, eb = b;
    ea.Set(fields::opcode, c.opcode);
    eb.Set(fields::opcode, c.opcode);
    EXPECT_EQ(transport.sent[0], ea) << static_cast<int>(c.code);
    EXPECT_EQ(transport.sent[1], eb) << static_cast<int>(c.code);
    EXPECT_EQ(dlg.Table().Row(0).packet.opcode(), c.opcode) << "the row keeps what was sent last";
  }
}

TEST_F(ListOperations, ModeOperationsSetOrClearOnlyTheirBit) {
  // kDhcp works on the bit of value 2 and kAutoIp on the bit of value 1. Choice 0 clears it (3
  // becomes 1 or 2) and choice 1 sets it; 0x81 becoming 0x83 shows that a higher bit is kept.
  const struct {
    ListOp code;
    int choice;
    std::uint32_t flagsBefore;
    std::uint8_t opcode;
    std::uint32_t flagsSent;
  } cases[] = {
      {ListOp::kDhcp, 0, 3, OPC_SET_DHCP, 1},
      {ListOp::kDhcp, 1, 0x81, OPC_SET_DHCP, 0x83},
      {ListOp::kAutoIp, 0, 3, OPC_SET_AUTO_IP, 2},
      {ListOp::kAutoIp, 1, 2, OPC_SET_AUTO_IP, 3},
  };
  Select({2});
  for (const auto& c : cases) {
    dlg.Table().Row(2).packet.Set(fields::flags, c.flagsBefore);
    dlg.Bursts().Choices() = {c.choice != 0, c.choice != 0};
    transport.sent.clear();
    dlg.RunListOp(c.code);
    ASSERT_EQ(transport.sent.size(), 1u);
    EXPECT_EQ(transport.sent[0].opcode(), c.opcode);
    EXPECT_EQ(transport.sent[0].Get(fields::opFlag), 1);
    EXPECT_EQ(transport.sent[0].Get(fields::flags), c.flagsSent) << static_cast<int>(c.code) << " choice " << c.choice;
  }
}

TEST_F(ListOperations, CodesWithoutAnOperationSendNothing) {
  Select({0});
  for (int code : {8, 10, 13, 14, 18, 19, 25, 99}) {
    // True although nothing is sent: the result does not tell whether a datagram went out.
    EXPECT_TRUE(dlg.RunListOp(static_cast<ListOp>(code))) << code;
  }
  EXPECT_TRUE(transport.sent.empty());
}

}  // namespace
}  // namespace norvane::testing

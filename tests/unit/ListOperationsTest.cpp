#include "DialogHarness.h"
#include "commands/ListOperationCodes.h"

namespace norvane::testing {
namespace {

class ListOperations : public DialogHarness {
 protected:
  void SetUp() override {
    DialogHarness::SetUp();
    ListCameras(5);
  }
  std::vector<int> Cameras() const {
    std::vector<int> out;
    for (int i = 0; i < dlg.Table().RowCount(); ++i) out.push_back(dlg.Table().Row(i).packet.Get(fields::macAddr)[5]);
    return out;
  }
};

TEST_F(ListOperations, DeleteRemovesEverySelectedRowKeepingTheOrder) {
  Select({1, 3});
  EXPECT_TRUE(dlg.RunListOp(LST_OP_DELETE));
  EXPECT_EQ(Cameras(), (std::vector<int>{1, 3, 5}));
  EXPECT_EQ(dlg.m_nSelectedCount, 2);
}

TEST_F(ListOperations, AllClearNeedsNoSelectionAndLeavesTheCount) {
  dlg.m_nSelectedCount = 7;
  EXPECT_TRUE(dlg.RunListOp(LST_OP_ALL_CLEAR));
  EXPECT_EQ(dlg.Table().RowCount(), 0);
  EXPECT_EQ(dlg.m_nSelectedCount, 7);
}

TEST_F(ListOperations, NothingSelectedDoesNothingAndCountsZero) {
  dlg.m_nSelectedCount = 7;
  EXPECT_FALSE(dlg.RunListOp(LST_OP_REBOOT));
  EXPECT_EQ(dlg.m_nSelectedCount, 0);
  EXPECT_TRUE(transport.sent.empty());
}

TEST_F(ListOperations, WebViewerAddressAlwaysCarriesThePort) {
  dlg.Table().Row(0).packet.Set(fields::ipAddr, {10, 0, 0, 7});
  dlg.Table().Row(0).packet.Set(fields::httpPort, 8080);
  dlg.Table().Row(0).packet.Set(fields::userId, "x; rm -rf ~");  // texts never reach the address
  Select({0, 1});
  EXPECT_TRUE(dlg.RunListOp(LST_OP_WEB_VIEWER));
  EXPECT_EQ(desktop.opened, (std::vector<std::string>{"http://10.0.0.7:8080", "http://10.0.0.2:80"}));
}

TEST_F(ListOperations, EachSendingOperationSendsTheRowsRecordWithItsOpcode) {
  const struct {
    int code;
    std::uint8_t opcode;
  } cases[] = {{LST_OP_UPDATE_COMPLETE, OPC_UPDATE_COMPLETE}, {LST_OP_REBOOT, OPC_REBOOT},
               {LST_OP_FACTORY, OPC_FACTORY},                 {LST_OP_CAM_ZOOMIN, OPC_ZOOM_IN_STEP},
               {LST_OP_CAM_ZOOMOUT, OPC_ZOOM_OUT_STEP},       {LST_OP_CAM_FULL_ZOOM_IN, OPC_ZOOM_IN},
               {LST_OP_CAM_FULL_ZOOM_OUT, OPC_ZOOM_OUT},      {LST_OP_CAM_FULL_ZOOM_STOP, OPC_ZOOM_STOP},
               {LST_OP_KEY_UP, OPC_KEY_UP},                   {LST_OP_KEY_DOWN, OPC_KEY_DOWN},
               {LST_OP_KEY_LEFT, OPC_KEY_LEFT},               {LST_OP_KEY_RIGHT, OPC_KEY_RIGHT},
               {LST_OP_KEY_CENTER, OPC_KEY_CENTER}};
  Select({0, 4});
  for (const auto& c : cases) {
    const CameraPacket a = dlg.Table().Row(0).packet, b = dlg.Table().Row(4).packet;
    transport.sent.clear();
    EXPECT_TRUE(dlg.RunListOp(c.code));
    ASSERT_EQ(transport.sent.size(), 2u) << c.code;
    CameraPacket ea = a, eb = b;
    ea.Set(fields::opcode, c.opcode);
    eb.Set(fields::opcode, c.opcode);
    EXPECT_EQ(transport.sent[0], ea) << c.code;
    EXPECT_EQ(transport.sent[1], eb) << c.code;
    EXPECT_EQ(dlg.Table().Row(0).packet.opcode(), c.opcode) << "the row keeps what was sent last";
  }
}

TEST_F(ListOperations, ModeOperationsSetOrClearOnlyTheirBit) {
  const struct {
    int code;
    int choice;
    std::uint32_t flagsBefore;
    std::uint8_t opcode;
    std::uint32_t flagsSent;
  } cases[] = {
      {LST_OP_DHCP, 0, 3, OPC_SET_DHCP, 1},         {LST_OP_DHCP, 1, 0x81, OPC_SET_DHCP, 0x83},
      {LST_OP_AUTO_IP, 0, 3, OPC_SET_AUTO_IP, 2},   {LST_OP_AUTO_IP, 1, 2, OPC_SET_AUTO_IP, 3},
  };
  Select({2});
  for (const auto& c : cases) {
    dlg.Table().Row(2).packet.Set(fields::flags, c.flagsBefore);
    dlg.m_nDhcpChoice = dlg.m_nAutoIpChoice = c.choice;
    transport.sent.clear();
    dlg.RunListOp(c.code);
    ASSERT_EQ(transport.sent.size(), 1u);
    EXPECT_EQ(transport.sent[0].opcode(), c.opcode);
    EXPECT_EQ(transport.sent[0].Get(fields::opFlag), 1);
    EXPECT_EQ(transport.sent[0].Get(fields::flags), c.flagsSent) << c.code << " choice " << c.choice;
  }
}

TEST_F(ListOperations, CodesWithoutAnOperationSendNothing) {
  Select({0});
  for (int code : {8, 10, 13, 14, 18, 19, 25, 99}) {
    EXPECT_TRUE(dlg.RunListOp(code)) << code;
  }
  EXPECT_TRUE(transport.sent.empty());
}

}  // namespace
}  // namespace norvane::testing

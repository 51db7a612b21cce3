#include <gtest/gtest.h>

#include "CameraFleet.h"
#include "discovery/CameraText.h"

namespace norvane::camsim {
namespace {

using std::chrono::seconds;

class CameraFleetTest : public ::testing::Test {
 protected:
  CameraFleetTest() : fleet(Options(), start) {}

  static FleetOptions Options() {
    FleetOptions o;
    o.cameras = 3;
    return o;
  }

  // A camera's own reply, the way the system stores it and turns it into a command.
  CameraPacket ReplyOf(std::size_t camera, SimClock::time_point now) const {
    return *AcceptDatagram(fleet.At(camera).BuildReply(now));
  }

  DatagramOutcome Send(const CameraPacket& p, SimClock::time_point now) {
    return fleet.HandleDatagram(p.bytes, now);
  }

  const SimClock::time_point start = SimClock::now();
  CameraFleet fleet;
};

TEST_F(CameraFleetTest, EveryCameraAnswersASearchWithItsOwnIdentity) {
  const DatagramOutcome outcome = Send(BuildSearchRequest(1234), start);
  EXPECT_EQ(outcome.action, "search");
  ASSERT_EQ(outcome.cameras.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const CameraPacket reply = ReplyOf(i, start);
    EXPECT_TRUE(IsValidReply(reply));
    EXPECT_EQ(FormatIpAddr(reply.Get(fields::ipAddr)), "127.10.0." + std::to_string(i + 1));
    EXPECT_EQ(fleet.FindByMac(reply.Get(fields::macAddr)), std::vector<std::size_t>{i});
  }
}

TEST_F(CameraFleetTest, ACommandCarryingAnotherCamerasIdentityChangesNothing) {
  CameraPacket command = ReplyOf(0, start);
  command.Set(fields::macAddr, {0x02, 0x4E, 0x56, 0x77, 0x77, 0x77});  // nobody's
  MakeCommand(command, OPC_SET_IP);
  command.Set(fields::newIpAddr, {127, 99, 0, 1});

  const CameraSettings before[] = {fleet.At(0).Current(), fleet.At(1).Current(), fleet.At(2).Current()};
  const DatagramOutcome outcome = Send(command, start);
  EXPECT_EQ(outcome.action, "ignored-not-ours");
  EXPECT_TRUE(outcome.cameras.empty());
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(fleet.At(i).Current(), before[i]) << "camera " << i;
}

TEST_F(CameraFleetTest, FiveIdenticalSetIpCommandsLeaveTheStateOfOne) {
  CameraPacket command = ReplyOf(1, start);
  MakeCommand(command, OPC_SET_IP);
  command.Set(fields::newIpAddr, {127, 20, 0, 9});
  command.Set(fields::netMask, {255, 255, 0, 0});
  command.Set(fields::gateway, {127, 20, 0, 254});

  Send(command, start);
  const CameraSettings afterOne = fleet.At(1).Current();
  EXPECT_EQ(FormatIpAddr(afterOne.ip), "127.20.0.9");
  EXPECT_EQ(FormatIpAddr(afterOne.netMask), "255.255.0.0");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Send(command, start).action, "set-ip");
  EXPECT_EQ(fleet.At(1).Current(), afterOne);
  EXPECT_EQ(fleet.At(1).SourceAddress(), (Ipv4Octets{127, 20, 0, 9}));
}

TEST_F(CameraFleetTest, SettingsCommandsTakeOnlyTheirOwnFieldsAndNeedOpFlag) {
  CameraPacket dhcp = ReplyOf(2, start);
  dhcp.SetFlag(FLAG_DHCP, true);
  dhcp.SetFlag(FLAG_AUTO_IP, true);  // not the DHCP command's bit: must not be taken
  dhcp.Set(fields::opcode, OPC_SET_DHCP);
  EXPECT_EQ(Send(dhcp, start).action, "refused-op-flag") << "opFlag is still 0";
  EXPECT_EQ(fleet.At(2).Current().flags, 0u);

  MakeCommand(dhcp, OPC_SET_DHCP);
  EXPECT_EQ(Send(dhcp, start).action, "set-dhcp");
  EXPECT_EQ(fleet.At(2).Current().flags, FLAG_DHCP);
}

TEST_F(CameraFleetTest, MacChangeMovesTheIdentityAndRepeatsFindNobody) {
  const CameraPacket reply = ReplyOf(0, start);
  CameraPacket command = reply;
  MakeCommand(command, OPC_SET_MAC);
  const MacBytes newMac{0x02, 0x4E, 0x56, 0xAA, 0xBB, 0xCC};
  command.Set(fields::newMacAddr, newMac);

  EXPECT_EQ(Send(command, start).action, "set-mac");
  EXPECT_EQ(fleet.At(0).Mac(), newMac);
  EXPECT_TRUE(fleet.FindByMac(reply.Get(fields::macAddr)).empty());
  EXPECT_EQ(fleet.FindByMac(newMac), std::vector<std::size_t>{0});
  EXPECT_EQ(Send(command, start).action, "ignored-not-ours") << "the repeat carries the old MAC";
}

TEST_F(CameraFleetTest, RebootRestartsTheRunTimeAndFactoryRestoresSettings) {
  const auto later = start + seconds(100);
  CameraPacket command = ReplyOf(0, start);
  MakeCommand(command, OPC_SET_AUTO_IP);
  command.SetFlag(FLAG_AUTO_IP, true);
  Send(command, start);
  ASSERT_EQ(fleet.At(0).Current().flags, FLAG_AUTO_IP);

  const std::uint32_t upBefore = fleet.At(0).RunTime(later);
  CameraPacket reboot = ReplyOf(0, later);
  MakeCommand(reboot, OPC_REBOOT);
  EXPECT_EQ(Send(reboot, later).action, "reboot");
  EXPECT_EQ(fleet.At(0).RunTime(later + seconds(5)), 5u);
  EXPECT_GT(upBefore, 5u);
  EXPECT_EQ(fleet.At(0).Current().flags, FLAG_AUTO_IP) << "a reboot keeps the settings";

  CameraPacket factory = ReplyOf(0, later);
  MakeCommand(factory, OPC_FACTORY);
  EXPECT_EQ(Send(factory, later).action, "factory");
  EXPECT_EQ(fleet.At(0).Current(), CameraFleet::FactorySettings(Options(), 0));
}

TEST_F(CameraFleetTest, MalformedDatagramsAreRefusedWithoutEffect) {
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* action;
  } cases[] = {
      {"empty", {}, "bad-length"},
      {"short reply length", std::vector<std::uint8_t>(231, 0), "bad-length"},
      {"oversized", std::vector<std::uint8_t>(65507, 0xFF), "bad-length"},
      {"no magic", std::vector<std::uint8_t>(235, 0), "bad-magic"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fleet.HandleDatagram(c.bytes, start).action, c.action) << c.name;
  }
}

TEST(CameraFleetOptions, ShortRepliesAndQorFirmwareGoToTheConfiguredCameras) {
  FleetOptions o;
  o.cameras = 4;
  o.shortReplyCameras = 1;
  o.qorCameras = 1;
  const auto now = SimClock::now();
  CameraFleet fleet(o, now);
  EXPECT_EQ(fleet.At(0).BuildReply(now).size(), CAMERA_PACKET_SHORT_SIZE);
  EXPECT_EQ(fleet.At(1).BuildReply(now).size(), CAMERA_PACKET_SIZE);
  EXPECT_EQ(fleet.At(3).Current().firmware.substr(0, 3), "Qor");
  EXPECT_NE(fleet.At(2).Current().firmware.substr(0, 3), "Qor");
}

}  // namespace
}  // namespace norvane::camsim

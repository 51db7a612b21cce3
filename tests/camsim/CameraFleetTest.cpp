/*
 * Drives a simulated camera fleet with raw datagrams and checks the action word and camera indexes
 * it returns, then the settings, run times and source addresses of its cameras. Most commands
 * start as a camera's own reply: BuildReply, AcceptDatagram and MakeCommand turn it into a packet
 * whose MAC picks the receivers, and the test sets the field it is about. Time is passed in as a
 * value, so restarts and run times are tested without sleeping. Fixtures give each test a new
 * fleet: three plain cameras, three with a restart time, or five with clashing identities; the
 * other tests build their own.
 */
#include <gtest/gtest.h>

#include <functional>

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

  DatagramOutcome Send(const CameraPacket& p, SimClock::time_point now) { return fleet.HandleDatagram(p.bytes, now); }

  // Declared before the fleet because members are initialised in order of declaration and the
  // fleet's constructor takes this time.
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
    // A result of exactly one index shows both that the MAC is found and that no other camera
    // shares it.
    EXPECT_EQ(fleet.FindByMac(reply.Get(fields::macAddr)), std::vector<std::size_t>{i});
  }
}

TEST_F(CameraFleetTest, ACommandCarryingAnotherCamerasIdentityChangesNothing) {
  CameraPacket command = ReplyOf(0, start);
  // The rest of the packet is still camera 0's own reply, IP address included, so matching on
  // anything but the MAC would let the command through.
  command.Set(fields::macAddr, {0x02, 0x4E, 0x56, 0x77, 0x77, 0x77});  // nobody's
  MakeCommand(command, OPC_SET_IP);
  command.Set(fields::newIpAddr, {127, 99, 0, 1});

  // All three cameras are recorded, since a wrongly matched command could land on any of them and
  // not just on camera 0.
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
  // The state after the first send is the yardstick; four repeats of the same bytes make five
  // sends. The repeats still carry the camera's old IP address as its identity, yet they reach it,
  // because its MAC has not changed.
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
  // The opcode is written by hand so that opFlag keeps the reply's 0; the same packet is accepted
  // below once MakeCommand has been applied.
  dhcp.Set(fields::opcode, OPC_SET_DHCP);
  EXPECT_EQ(Send(dhcp, start).action, "refused-op-flag") << "opFlag is still 0";
  EXPECT_EQ(fleet.At(2).Current().flags, 0u);

  MakeCommand(dhcp, OPC_SET_DHCP);
  EXPECT_EQ(Send(dhcp, start).action, "set-dhcp");
  // Compared with the whole flag word, not just the DHCP bit: the packet also carries the Auto-IP
  // bit, and only equality shows that it was left out.
  EXPECT_EQ(fleet.At(2).Current().flags, FLAG_DHCP);
}

TEST_F(CameraFleetTest, MacChangeMovesTheIdentityAndRepeatsFindNobody) {
  // Kept apart from the command so that the old MAC can still be looked up after the change.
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
  // Gives the camera a setting that differs from its factory state. The reboot must keep it and
  // the factory reset must drop it, so the reboot has to be tested first.
  command.SetFlag(FLAG_AUTO_IP, true);
  Send(command, start);
  ASSERT_EQ(fleet.At(0).Current().flags, FLAG_AUTO_IP);

  // The run time at 100 s is the baseline. It must be above 5, or the 5 seconds read after the
  // reboot would not prove that the count began again.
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
  // FactorySettings works out the expected state from the same options and the camera's index,
  // without looking at the fleet.
  EXPECT_EQ(fleet.At(0).Current(), CameraFleet::FactorySettings(Options(), 0));
}

TEST_F(CameraFleetTest, MalformedDatagramsAreRefusedWithoutEffect) {
  // The length is judged before the content: 235 zero bytes pass the length check and fail on the
  // magic, while 231 are refused for their length alone. 65507 is the largest payload of a UDP
  // datagram over IPv4, 65535 less 20 bytes of IP header and 8 of UDP header.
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

// Short replies are given out from the front of the fleet and Qor firmware from its end. With one
// of each among four cameras these are index 0 and index 3; the neighbours, 1 and 2, show that
// each count stops there.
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

TEST(CameraFleetOptions, CamerasShareOneGatewayUnlessEachHasItsOwn) {
  FleetOptions o;
  o.cameras = 3;
  o.firstAddress = {127, 10, 0, 249};  // the third camera starts the next third octet
  for (bool own : {false, true}) {
    o.ownGateways = own;
    const std::vector<std::string> expected = own ? std::vector<std::string>{"127.254.0.249", "127.254.0.250",
                                                                             "127.254.1.1"}
                                                  : std::vector<std::string>(3, "127.10.255.254");
    std::vector<std::string> gateways;
    for (int i = 0; i < 3; ++i) gateways.push_back(FormatIpAddr(CameraFleet::FactorySettings(o, i).gateway));
    EXPECT_EQ(gateways, expected) << (own ? "own gateways" : "one gateway");
  }
}

// A camera restarts after a reboot, a factory reset and writing a new image.
class CameraFleetRestarts : public ::testing::Test {
 protected:
  static FleetOptions Options() {
    FleetOptions o;
    o.cameras = 3;
    o.restartTime = std::chrono::milliseconds(1500);
    // The plan is made from the number of cameras, so that number must be set first. Add returns a
    // problem if there is one, hence the EXPECT_FALSE, and its text counts cameras from one: "3"
    // is index 2.
    o.faults = FaultPlan(o.cameras);
    EXPECT_FALSE(o.faults.Add(FaultKind::kNoRestart, "3"));
    return o;
  }

  // The cameras that answer a search at `now`.
  std::vector<std::size_t> Answering(SimClock::time_point now) {
    // A silent camera shows up here only as an index missing from the list.
    return fleet.HandleDatagram(BuildSearchRequest(1).bytes, now).cameras;
  }

  std::string Command(std::size_t camera, std::uint8_t opcode, SimClock::time_point now) {
    CameraPacket command = *AcceptDatagram(fleet.At(camera).BuildReply(now));
    MakeCommand(command, opcode);
    return fleet.HandleDatagram(command.bytes, now).action;
  }

  const SimClock::time_point start = SimClock::now();
  CameraFleet fleet{Options(), start};
};

TEST_F(CameraFleetRestarts, ARestartingCameraAnswersNoSearchUntilTheRestartTimeIsOver) {
  using std::chrono::milliseconds;
  // Each cause is a function, so that two commands and a finished image write, which arrives by no
  // datagram, go through the same checks.
  const struct {
    const char* name;
    std::function<void(SimClock::time_point)> restart;
  } causes[] = {
      {"reboot", [this](SimClock::time_point at) { EXPECT_EQ(Command(0, OPC_REBOOT, at), "reboot"); }},
      {"factory reset", [this](SimClock::time_point at) { EXPECT_EQ(Command(0, OPC_FACTORY, at), "factory"); }},
      {"image written",
       [this](SimClock::time_point at) { fleet.FinishWrite(0, WriteEndFault::kNone, std::nullopt, at); }},
  };
  // Starting 100 s in gives the camera a run time far above the 1 second expected after its
  // restart, so a count that was not reset would be noticed.
  auto at = start + seconds(100);
  for (const auto& cause : causes) {
    ASSERT_EQ(Answering(at), (std::vector<std::size_t>{0, 1, 2})) << cause.name;
    cause.restart(at);
    EXPECT_EQ(Answering(at), (std::vector<std::size_t>{1, 2})) << cause.name;
    // The two sides of the limit: still silent 1 ms before the restart time is over, answering at
    // exactly 1500 ms.
    EXPECT_EQ(Answering(at + milliseconds(1499)), (std::vector<std::size_t>{1, 2})) << cause.name;
    EXPECT_EQ(Answering(at + milliseconds(1500)), (std::vector<std::size_t>{0, 1, 2})) << cause.name;
    // 1.5 s is reported as 1 whole second; a count from the end of the restart would give 0 here.
    EXPECT_EQ(fleet.At(0).RunTime(at + milliseconds(1500)), 1u) << cause.name << ": counted from the restart's start";
    // Ten seconds outlast the 1.5 s restart, so the next cause begins with all three cameras
    // answering.
    at += seconds(10);
  }
}

TEST_F(CameraFleetRestarts, ACameraWithTheNoRestartFaultIgnoresRestartCommands) {
  const auto at = start + seconds(100);
  CameraPacket autoIp = *AcceptDatagram(fleet.At(2).BuildReply(at));
  MakeCommand(autoIp, OPC_SET_AUTO_IP);
  // Moves the settings away from their factory state. Without this, a factory reset that did take
  // effect would leave them equal and go unseen in the comparison below.
  autoIp.SetFlag(FLAG_AUTO_IP, true);
  ASSERT_EQ(fleet.HandleDatagram(autoIp.bytes, at).action, "set-auto-ip") << "other commands as usual";
  const CameraSettings settings = fleet.At(2).Current();
  const std::uint32_t runTime = fleet.At(2).RunTime(at);

  EXPECT_EQ(Command(2, OPC_REBOOT, at), "ignored-reboot");
  EXPECT_EQ(Command(2, OPC_FACTORY, at), "ignored-factory");
  EXPECT_EQ(Answering(at), (std::vector<std::size_t>{0, 1, 2})) << "never silent";
  EXPECT_EQ(fleet.At(2).RunTime(at), runTime);
  EXPECT_EQ(fleet.At(2).Current(), settings) << "not reset either";
  EXPECT_EQ(Command(1, OPC_REBOOT, at), "reboot") << "only the camera with the fault";
}

TEST(CameraFleetFaults, ACameraWithTheIgnoreSettingsFaultTakesNoSettingsCommand) {
  FleetOptions o;
  o.cameras = 2;
  o.faults = FaultPlan(o.cameras);
  // "1" is index 0, so camera 0 has the fault and camera 1 is the control that gets the same
  // commands.
  ASSERT_FALSE(o.faults.Add(FaultKind::kIgnoreSettings, "1"));
  const SimClock::time_point at = SimClock::now();
  CameraFleet fleet(o, at);

  const struct {
    const char* name;
    std::uint8_t opcode;
    std::function<void(CameraPacket&)> change;
    const char* action;  // of the camera without the fault
  } commands[] = {
      {"IP change", OPC_SET_IP,
       [](CameraPacket& p) {
         p.Set(fields::newIpAddr, {127, 10, 9, 9});
       },
       "set-ip"},
      {"DHCP on", OPC_SET_DHCP, [](CameraPacket& p) { p.SetFlag(FLAG_DHCP, true); }, "set-dhcp"},
      {"Auto-IP on", OPC_SET_AUTO_IP, [](CameraPacket& p) { p.SetFlag(FLAG_AUTO_IP, true); }, "set-auto-ip"},
      {"MAC change", OPC_SET_MAC,
       [](CameraPacket& p) {
         p.Set(fields::newMacAddr, {2, 0x4E, 0x56, 9, 9, 9});
       },
       "set-mac"},
  };
  for (const auto& c : commands) {
    SCOPED_TRACE(c.name);
    for (std::size_t camera : {0u, 1u}) {
      // Read again for each command, because camera 1 keeps what earlier ones changed: DHCP is
      // still on when the Auto-IP command arrives.
      const CameraSettings before = fleet.At(camera).Current();
      CameraPacket command = *AcceptDatagram(fleet.At(camera).BuildReply(at));
      MakeCommand(command, c.opcode);
      c.change(command);
      const DatagramOutcome outcome = fleet.HandleDatagram(command.bytes, at);
      if (camera == 0) {
        EXPECT_EQ(outcome.action, std::string("ignored-") + c.action);
        EXPECT_EQ(fleet.At(camera).Current(), before) << "unchanged";
      } else {
        EXPECT_EQ(outcome.action, c.action) << "only the camera with the fault";
        // Shows that the command really changes something; otherwise camera 0 staying the same
        // would prove nothing about the fault.
        EXPECT_NE(fleet.At(camera).Current(), before);
      }
    }
  }
  // The fault covers settings only: searches and a reboot must still work on the camera that has
  // it.
  const DatagramOutcome search = fleet.HandleDatagram(BuildSearchRequest(1).bytes, at);
  EXPECT_EQ(search.cameras, (std::vector<std::size_t>{0, 1})) << "both answer searches";
  CameraPacket reboot = *AcceptDatagram(fleet.At(0).BuildReply(at));
  MakeCommand(reboot, OPC_REBOOT);
  EXPECT_EQ(fleet.HandleDatagram(reboot.bytes, at).action, "reboot") << "a restart is no settings command";
}

}  // namespace
}  // namespace norvane::camsim

namespace norvane::camsim {
namespace {

// Fleets that are not tidy: clones, shared addresses, cameras of another subnet.
class UntidyFleet : public ::testing::Test {
 protected:
  static FleetOptions Options() {
    FleetOptions o;
    o.cameras = 5;
    o.identities = IdentityPlan(o.cameras);
    EXPECT_FALSE(o.identities.Add(IdentityKind::kDuplicateMac, "2,3"));  // cameras 1, 2 and 3 share a MAC
    // Camera 4 takes over the IP address of camera 3, and camera 5 reports an address outside the
    // 127 block.
    EXPECT_FALSE(o.identities.Add(IdentityKind::kDuplicateIp, "4"));
    EXPECT_FALSE(o.identities.Add(IdentityKind::kOtherSubnet, "5"));
    return o;
  }

  const SimClock::time_point start = SimClock::now();
  CameraFleet fleet{Options(), start};
};

TEST_F(UntidyFleet, EachCameraReportsWhatItsOptionsSayAndSendsFromItsOwnAddress) {
  // Rows 1 to 3 share a MAC but keep their own IP addresses; row 4 has its own MAC with row 3's IP
  // address; row 5 has a mask and gateway that fit its other subnet.
  const struct {
    const char* mac;
    const char* ip;
    const char* netMask;
    const char* gateway;
  } expected[] = {
      {"02:4e:56:00:00:01", "127.10.0.1", "255.0.0.0", "127.10.255.254"},
      {"02:4e:56:00:00:01", "127.10.0.2", "255.0.0.0", "127.10.255.254"},
      {"02:4e:56:00:00:01", "127.10.0.3", "255.0.0.0", "127.10.255.254"},
      {"02:4e:56:00:00:04", "127.10.0.3", "255.0.0.0", "127.10.255.254"},
      {"02:4e:56:00:00:05", "198.19.0.5", "255.255.255.0", "198.19.0.254"},
  };
  for (std::size_t i = 0; i < 5; ++i) {
    const CameraPacket reply = *AcceptDatagram(fleet.At(i).BuildReply(start));
    EXPECT_EQ(FormatMacLower(reply.Get(fields::macAddr)), expected[i].mac) << "camera " << i + 1;
    EXPECT_EQ(FormatIpAddr(reply.Get(fields::ipAddr)), expected[i].ip) << "camera " << i + 1;
    EXPECT_EQ(FormatIpAddr(reply.Get(fields::netMask)), expected[i].netMask) << "camera " << i + 1;
    EXPECT_EQ(FormatIpAddr(reply.Get(fields::gateway)), expected[i].gateway) << "camera " << i + 1;
    EXPECT_EQ(FormatIpAddr(fleet.At(i).SourceAddress()), "127.10.0." + std::to_string(i + 1))
        << "camera " << i + 1 << " must send from its own address";
  }
}

TEST_F(UntidyFleet, ACommandToACloneReachesEveryCameraWithThatMac) {
  // A copy, so it still holds the old MAC for the last lookup, after all three cameras have moved
  // to the new one.
  const MacBytes clone = fleet.At(0).Mac();
  ASSERT_EQ(fleet.FindByMac(clone), (std::vector<std::size_t>{0, 1, 2}));
  // Made from the second clone's reply, with that camera's IP address in it; all three clones must
  // still take it, since the MAC alone decides.
  CameraPacket dhcp = *AcceptDatagram(fleet.At(1).BuildReply(start));
  MakeCommand(dhcp, OPC_SET_DHCP);
  dhcp.SetFlag(FLAG_DHCP, true);
  const DatagramOutcome outcome = fleet.HandleDatagram(dhcp.bytes, start);
  EXPECT_EQ(outcome.action, "set-dhcp");
  EXPECT_EQ(outcome.cameras, (std::vector<std::size_t>{0, 1, 2}));
  for (std::size_t i = 0; i < 5; ++i) {
    // Indexes 3 and 4 have MACs of their own and must stay at 0.
    EXPECT_EQ(fleet.At(i).Current().flags, i < 3 ? FLAG_DHCP : 0u) << "camera " << i + 1;
    EXPECT_EQ(FormatIpAddr(fleet.At(i).SourceAddress()), "127.10.0." + std::to_string(i + 1)) << "camera " << i + 1;
  }

  // A MAC change moves every clone to the new address, and each stays findable.
  CameraPacket setMac = *AcceptDatagram(fleet.At(0).BuildReply(start));
  MakeCommand(setMac, OPC_SET_MAC);
  const MacBytes newMac{0x02, 0x4E, 0x56, 0xAA, 0, 1};
  setMac.Set(fields::newMacAddr, newMac);
  EXPECT_EQ(fleet.HandleDatagram(setMac.bytes, start).cameras, (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_TRUE(fleet.FindByMac(clone).empty());
  EXPECT_EQ(fleet.FindByMac(newMac), (std::vector<std::size_t>{0, 1, 2}));
}

// Index 3 is camera 4, the one that reports camera 3's IP address while sending from its own.
TEST_F(UntidyFleet, FactoryResetKeepsACopiedAddressAndANewAddressMovesTheSource) {
  CameraPacket setIp = *AcceptDatagram(fleet.At(3).BuildReply(start));
  MakeCommand(setIp, OPC_SET_IP);
  setIp.Set(fields::newIpAddr, {127, 20, 0, 4});
  ASSERT_EQ(fleet.HandleDatagram(setIp.bytes, start).cameras, std::vector<std::size_t>{3});
  EXPECT_EQ(FormatIpAddr(fleet.At(3).SourceAddress()), "127.20.0.4") << "a loopback address it was given is its own";

  CameraPacket factory = *AcceptDatagram(fleet.At(3).BuildReply(start));
  MakeCommand(factory, OPC_FACTORY);
  ASSERT_EQ(fleet.HandleDatagram(factory.bytes, start).action, "factory");
  EXPECT_EQ(FormatIpAddr(fleet.At(3).Current().ip), "127.10.0.3") << "still the copy";
  EXPECT_EQ(FormatIpAddr(fleet.At(3).SourceAddress()), "127.10.0.4");
}

TEST(CameraFleetOptions, BenchmarkAddressesAndAFirstMacNumberTheFleet) {
  FleetOptions o;
  o.cameras = 3;
  o.firstAddress = {198, 18, 0, 249};
  // The MAC counts up as one number with a carry, so 01:ff is followed by 02:00. The IP address
  // counts differently: after host 250 comes host 1 of the next third octet.
  o.firstMac = {0x02, 0x4E, 0x56, 0x00, 0x01, 0xFF};
  const CameraFleet fleet(o, SimClock::now());
  const struct {
    const char* mac;
    const char* ip;
  } expected[] = {{"02:4e:56:00:01:ff", "198.18.0.249"},
                  {"02:4e:56:00:02:00", "198.18.0.250"},
                  {"02:4e:56:00:02:01", "198.18.1.1"}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(FormatMacLower(fleet.At(i).Mac()), expected[i].mac);
    EXPECT_EQ(FormatIpAddr(fleet.At(i).Current().ip), expected[i].ip);
    EXPECT_EQ(FormatIpAddr(fleet.At(i).SourceAddress()), expected[i].ip);
    EXPECT_EQ(FormatIpAddr(fleet.At(i).Current().netMask), "255.254.0.0") << "the whole block";
    EXPECT_EQ(FormatIpAddr(fleet.At(i).Current().gateway), "198.18.255.254");
  }
}

}  // namespace
}  // namespace norvane::camsim

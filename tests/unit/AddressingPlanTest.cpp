// Addressing plans: read as spreadsheets write them, refused with the line
// that is wrong, checked as a whole against the listed cameras, and turned
// into the datagrams that give each camera only what changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CameraRecords.h"
#include "commands/AddressingPlan.h"
#include "discovery/CameraTable.h"
#include "discovery/RowTexts.h"

namespace norvane::testing {
namespace {

// `n` must be a single digit, as the last group already has its leading 0: Mac(7) ends in 07, but
// 10 would give three characters.
std::string Mac(int n) { return "00:1A:2B:00:00:0" + std::to_string(n); }

// Puts a byte order mark, a comment, spaces in the title, an empty line, a quoted MAC address with
// dashes and both kinds of line end into one text.
TEST(AddressingPlan, ReadsWhatASpreadsheetWritesAndKeepsWhatIsLeftEmpty) {
  const std::string text =
      "\xEF\xBB\xBF"
      "# first floor\r\n"
      "mac, ip ,mask,gateway,dns1,dns2,dhcp,auto_ip\r\n"
      "\r\n" +
      Mac(1) + ",10.0.0.21,255.255.255.0,10.0.0.1,,,off,\r\n" + "\"00-1a-2b-00-00-02\",10.0.0.22,,,,,,Yes\n";
  const Result<std::vector<PlanLine>> plan = ParseAddressingPlan(text);
  ASSERT_TRUE(plan) << plan.GetError().text;
  ASSERT_EQ(plan->size(), 2u);
  const PlanLine& first = (*plan)[0];
  EXPECT_EQ(first.line, 4);
  EXPECT_EQ(first.mac, (MacBytes{0x00, 0x1A, 0x2B, 0, 0, 1}));
  EXPECT_EQ(first.ip, (Ipv4Octets{10, 0, 0, 21}));
  EXPECT_EQ(first.gateway, (Ipv4Octets{10, 0, 0, 1}));
  EXPECT_FALSE(first.dns1.has_value());
  // Off is a value and an empty cell is none. The two must stay apart, because off changes a
  // camera that has DHCP on and empty keeps what it has.
  EXPECT_EQ(first.dhcp, false);
  EXPECT_FALSE(first.autoIp.has_value());
  const PlanLine& second = (*plan)[1];
  EXPECT_EQ(second.line, 5);
  EXPECT_EQ(second.mac, (MacBytes{0x00, 0x1A, 0x2B, 0, 0, 2}));
  EXPECT_FALSE(second.mask.has_value());
  EXPECT_EQ(second.autoIp, true);

  // Only the columns given: the others are kept by every camera.
  const Result<std::vector<PlanLine>> macAndIp = ParseAddressingPlan("ip,mac\n10.0.0.9," + Mac(3) + "\n");
  ASSERT_TRUE(macAndIp) << macAndIp.GetError().text;
  EXPECT_EQ((*macAndIp)[0].ip, (Ipv4Octets{10, 0, 0, 9}));
}

TEST(AddressingPlan, AMalformedPlanIsRefusedWithItsLine) {
  const std::string title = "mac,ip,mask,gateway,dns1,dns2,dhcp,auto_ip\n";
  const std::string good = Mac(1) + ",10.0.0.21,,,,,,\n";
  // Cells are counted by commas: a MAC address and an IP address alone make 2, and one comma too
  // many makes 9 where the title has 8. The NUL case gives its length explicitly, since a string
  // built from a plain literal would stop at the zero byte.
  const struct {
    const char* name;
    std::string text;
    const char* says;
  } cases[] = {
      {"unknown column", "mac,ip,netmask\n", "line 1: unknown column \"netmask\""},
      {"column named twice", "mac,ip,ip\n", "line 1: column ip is named twice"},
      {"no mac column", "# plan\nip,mask\n", "line 2: the title line has no column mac"},
      {"bad address", title + good + Mac(2) + ",10.0.0.300,,,,,,\n", "line 3: not an IPv4 address in column ip"},
      {"bad MAC", title + "00:1A:2B:00:00,10.0.0.2,,,,,,\n", "line 2: not a MAC address"},
      {"short line", title + good + Mac(2) + ",10.0.0.22\n", "line 3: 2 cells where the title line has 8"},
      {"long line", title + Mac(2) + ",10.0.0.22,,,,,,,\n", "line 2: 9 cells where the title line has 8"},
      {"bad switch", title + Mac(2) + ",,,,,,maybe,\n", "line 2: not on or off in column dhcp"},
      {"not UTF-8", title + good + "\xff\xfe" + Mac(2) + "\n", "line 3: not UTF-8 text"},
      {"a NUL byte", title + std::string("\0", 1) + "\n", "line 2: not UTF-8 text"},
      {"open quote", title + "\"" + Mac(2) + ",,,,,,,\n", "line 2: not a line of comma-separated values"},
      {"no camera", title + "# nothing yet\n", "no camera in the plan"},
      {"empty file", "", "no title line"},
  };
  for (const auto& c : cases) {
    const Result<std::vector<PlanLine>> plan = ParseAddressingPlan(c.text);
    ASSERT_FALSE(plan) << c.name;
    EXPECT_EQ(plan.GetError().code, ErrorCode::kMalformedFile) << c.name;
    // Only a part of the text is compared, so the message may say more around it.
    EXPECT_NE(plan.GetError().text.find(c.says), std::string::npos) << c.name << ": " << plan.GetError().text;
  }
}

// Cameras 1 to 3 at 10.0.0.1 to .3 in 10.0.0.0/24, seen on eth0.
CameraTable Fleet() {
  CameraTable table;
  for (std::uint8_t n = 1; n <= 3; ++n) {
    const CameraPacket record = MakeReply(n);
    table.AppendRow(record, MakeRowTexts(record, table.RowCount()),
                    ReplyOrigin{record.Get(fields::ipAddr), "eth0", {10, 0, 0, 200}, k24});
  }
  return table;
}

std::vector<std::string> Findings(const std::string& lines, const CameraTable& table = Fleet()) {
  const Result<std::vector<PlanLine>> plan = ParseAddressingPlan("mac,ip,mask,gateway,dhcp\n" + lines);
  EXPECT_TRUE(plan) << plan.GetError().text;
  // The EXPECT above does not stop the function, and an ASSERT cannot be used where a value is
  // returned. This result matches no expected list, so the case fails without reading a plan that
  // is not there.
  if (!plan) return {"unreadable"};
  return CheckAddressingPlan(table, *plan, {{10, 0, 0, 200}});
}

TEST(AddressingPlan, ThePlanIsCheckedAsAWholeAgainstTheListedCameras) {
  const struct {
    const char* name;
    std::string lines;
    std::vector<std::string> findings;
  } cases[] = {
      {"sound plan", Mac(1) + ",10.0.0.21,,,\n" + Mac(2) + ",10.0.0.22,,,\n", {}},
      // Two cameras of the plan trading addresses take nothing from anyone.
      {"two cameras swap", Mac(1) + ",10.0.0.2,,,\n" + Mac(2) + ",10.0.0.1,,,\n", {}},
      {"MAC named twice",
       Mac(1) + ",10.0.0.21,,,\n" + Mac(1) + ",10.0.0.22,,,\n",
       {"line 3: 00:1A:2B:00:00:01 is named again (first on line 2)"}},
      {"one address twice",
       Mac(1) + ",10.0.0.21,,,\n" + Mac(2) + ",10.0.0.21,,,\n",
       {"line 3: 00:1A:2B:00:00:02 would get 10.0.0.21, as would 00:1A:2B:00:00:01 (line 2)"}},
      {"kept address taken",
       Mac(1) + ",10.0.0.2,,,\n" + Mac(2) + ",,,,\n",
       {"line 3: 00:1A:2B:00:00:02 would get 10.0.0.2, as would 00:1A:2B:00:00:01 (line 2)"}},
      {"address of a camera not in the plan",
       Mac(1) + ",10.0.0.3,,,\n",
       {"line 2: 10.0.0.3 (for 00:1A:2B:00:00:01) is already the address of 00:1A:2B:00:00:03, which the plan "
        "does not change"}},
      {"silent camera",
       Mac(7) + ",10.0.0.27,,,\n",
       {"line 2: 00:1A:2B:00:00:07 did not answer, so it cannot be given 10.0.0.27"}},
      {"gateway outside the subnet",
       Mac(1) + ",10.0.0.21,,10.0.1.1,\n",
       {"line 2: the gateway 10.0.1.1 is outside the subnet of 10.0.0.21/255.255.255.0 (00:1A:2B:00:00:01)"}},
      {"this computer's address",
       Mac(1) + ",10.0.0.200,,,\n",
       {"line 2: 10.0.0.200 (for 00:1A:2B:00:00:01) is an address of this computer"}},
      {"leaving the interface's subnet",
       Mac(1) + ",10.0.5.21,,10.0.5.1,\n",
       {"line 2: 00:1A:2B:00:00:01 would leave the subnet of eth0 10.0.0.200, where it was seen: with 10.0.5.21 "
        "this computer can no longer reach it"}},
      {"fixed address under DHCP",
       Mac(1) + ",10.0.0.21,,,on\n",
       {"line 2: 00:1A:2B:00:00:01 is given fixed settings but keeps DHCP on (its DHCP server decides its "
        "address): set dhcp to off on this line"}},
  };
  // The whole list is compared, so an extra finding fails a case as much as a missing one.
  for (const auto& c : cases) EXPECT_EQ(Findings(c.lines), c.findings) << c.name;
}

TEST(AddressingPlan, OnlyWhatChangesIsSentAndTheAddressGoesFirst) {
  const CameraPacket now = MakeReply(1);
  PlanLine line;
  line.mac = now.Get(fields::macAddr);
  // A line that names a camera and nothing else asks for no change.
  EXPECT_TRUE(PlanCommands(PlanChange(now, line)).empty());
  // A value given in the plan but equal to the camera's own is no change either, so nothing is
  // sent for it.
  line.ip = now.Get(fields::ipAddr);  // its own address again
  line.dhcp = false;                  // and DHCP off, as it is
  EXPECT_TRUE(PlanCommands(PlanChange(now, line)).empty());

  line.ip = Ipv4Octets{10, 0, 0, 21};
  line.dns2 = Ipv4Octets{10, 0, 0, 54};
  line.autoIp = true;
  const PlannedChange change = PlanChange(now, line);
  EXPECT_TRUE(change.setsAddress);
  // `dhcp` is still false from above and the camera has it off already, so it adds no datagram.
  EXPECT_FALSE(change.setsDhcp);
  EXPECT_TRUE(change.setsAutoIp);
  const std::vector<CameraPacket> commands = PlanCommands(change);
  // The address and the DNS server travel in one datagram and the automatic address switch in
  // another: three changed settings, two commands.
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0].opcode(), OPC_SET_IP);
  EXPECT_EQ(commands[0].Get(fields::macAddr), line.mac);
  EXPECT_EQ(commands[0].Get(fields::newIpAddr), (Ipv4Octets{10, 0, 0, 21}));
  EXPECT_EQ(commands[0].Get(fields::dns2), (Ipv4Octets{10, 0, 0, 54}));
  // The plan line has no gateway, so the address command carries the camera's present one.
  EXPECT_EQ(commands[0].Get(fields::gateway), now.Get(fields::gateway));  // kept
  EXPECT_EQ(commands[1].opcode(), OPC_SET_AUTO_IP);
  EXPECT_TRUE(commands[1].HasFlag(FLAG_AUTO_IP));
}

}  // namespace
}  // namespace norvane::testing

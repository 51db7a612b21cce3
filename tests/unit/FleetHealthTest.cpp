// Health flags: cameras that share a MAC address (clones) or an IP address, and
// cameras outside the subnet of the interface they were seen on. The table keeps
// the flags right as rows come, change and go.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CameraRecords.h"
#include "DialogHarness.h"
#include "RecordingTableObserver.h"
#include "commands/CloneCheck.h"
#include "commands/IpChangeChecks.h"
#include "discovery/CameraTable.h"
#include "discovery/FleetHealth.h"
#include "discovery/RowTexts.h"

namespace norvane::testing {
namespace {

ReplyOrigin SeenOn(Ipv4Octets source, Ipv4Octets local = {10, 0, 0, 200}, Ipv4Octets mask = {255, 255, 255, 0}) {
  return ReplyOrigin{source, "eth0", local, mask};
}

// A camera `n` record (MAC ...:n) configured with `address`.
CameraPacket Camera(std::uint8_t macEnd, Ipv4Octets address) {
  // Only the address is replaced; the other fields keep what MakeReply gives them. Two calls with
  // the same `macEnd` therefore make two records with one MAC, which is how the tests build
  // clones.
  CameraPacket record = MakeReply(macEnd);
  record.Set(fields::ipAddr, address);
  return record;
}

// One row of the table below. Camera and interface each have a mask of their own because both are
// applied, and cases where the two differ show which one decides.
struct SubnetCase {
  const char* name;
  Ipv4Octets camera, cameraMask;
  Ipv4Octets local, interfaceMask;
  bool mismatch;
};

TEST(SubnetMismatch, FlagsOnlyCamerasOutsideTheReceivingSubnet) {
  const SubnetCase cases[] = {
      {"/24 inside", {192, 168, 1, 20}, {255, 255, 255, 0}, {192, 168, 1, 5}, {255, 255, 255, 0}, false},
      {"/24 first host", {192, 168, 1, 1}, {255, 255, 255, 0}, {192, 168, 1, 254}, {255, 255, 255, 0}, false},
      {"/24 next subnet", {192, 168, 2, 20}, {255, 255, 255, 0}, {192, 168, 1, 5}, {255, 255, 255, 0}, true},
      {"/16 edge", {172, 16, 255, 254}, {255, 255, 0, 0}, {172, 16, 0, 1}, {255, 255, 0, 0}, false},
      {"/16 outside", {172, 17, 0, 1}, {255, 255, 0, 0}, {172, 16, 0, 1}, {255, 255, 0, 0}, true},
      {"/8 edge", {10, 255, 255, 254}, {255, 0, 0, 0}, {10, 0, 0, 1}, {255, 0, 0, 0}, false},
      {"/8 outside", {11, 0, 0, 1}, {255, 0, 0, 0}, {10, 0, 0, 1}, {255, 0, 0, 0}, true},
      {"/30 both hosts", {192, 168, 1, 1}, {255, 255, 255, 252}, {192, 168, 1, 2}, {255, 255, 255, 252}, false},
      {"/30 next block", {192, 168, 1, 5}, {255, 255, 255, 252}, {192, 168, 1, 2}, {255, 255, 255, 252}, true},
      // The camera's own mask decides where it sends its answers.
      {"camera /30, host /24", {192, 168, 1, 9}, {255, 255, 255, 252}, {192, 168, 1, 2}, {255, 255, 255, 0}, true},
      // The host's mask decides where it sends an upload.
      {"camera /16, host /24", {192, 168, 7, 9}, {255, 255, 0, 0}, {192, 168, 1, 2}, {255, 255, 255, 0}, true},
      {"camera mask 0.0.0.0", {192, 168, 1, 9}, {0, 0, 0, 0}, {192, 168, 1, 2}, {255, 255, 255, 0}, false},
      {"camera mask 0.0.0.0, other subnet", {10, 1, 1, 9}, {0, 0, 0, 0}, {192, 168, 1, 2}, {255, 255, 255, 0}, true},
      {"camera mask 255.255.255.255",
       {192, 168, 1, 9},
       {255, 255, 255, 255},
       {192, 168, 1, 2},
       {255, 255, 255, 0},
       true},
      {"camera has no address yet", {0, 0, 0, 0}, {255, 255, 255, 0}, {192, 168, 1, 2}, {255, 255, 255, 0}, true},
  };
  for (const SubnetCase& c : cases) {
    // The source stays empty because the verdict must come from the record's address, its mask and
    // the interface alone.
    EXPECT_EQ(IsSubnetMismatch(c.camera, c.cameraMask, SeenOn({}, c.local, c.interfaceMask)), c.mismatch) << c.name;
  }
  EXPECT_FALSE(IsSubnetMismatch({10, 1, 1, 9}, {255, 255, 255, 0}, ReplyOrigin{}))
      << "without a known interface nothing is flagged";
}

TEST(SubnetMismatch, AnAddressEqualToItsGatewayIsJudgedByItsSubnetAlone) {
  CameraTable table;
  CameraPacket record = Camera(1, {192, 168, 1, 1});
  record.Set(fields::gateway, {192, 168, 1, 1});
  // The source equals the record's address, so no address mismatch can arise either. Any() covers
  // every flag, which makes this stricter than asking for the subnet flag alone.
  table.AppendRow(record, MakeRowTexts(record, 0), SeenOn({192, 168, 1, 1}, {192, 168, 1, 5}));
  EXPECT_FALSE(table.Row(0).health.Any());
}

TEST(NextFreeAddress, TheLowestHostAddressNeitherTakenNorTheInterfaceOwn) {
  // .1 is the interface's own and .2 is taken, so the search stops at the gap .3 and does not go
  // past the highest address in use.
  EXPECT_EQ(NextFreeAddress({192, 168, 1, 1}, {255, 255, 255, 0}, {{192, 168, 1, 2}, {192, 168, 1, 4}}),
            (Ipv4Octets{192, 168, 1, 3}));
  EXPECT_EQ(NextFreeAddress({10, 0, 0, 9}, {255, 255, 255, 252}, {{10, 0, 0, 10}}), std::nullopt)
      << "a /30 has two host addresses; both are in use";
  EXPECT_EQ(NextFreeAddress({10, 0, 0, 9}, {255, 255, 255, 252}, {}), (Ipv4Octets{10, 0, 0, 10}));
  EXPECT_EQ(NextFreeAddress({10, 0, 0, 9}, {255, 255, 255, 255}, {}), std::nullopt) << "a /32 has none";
}

// Rows go in through the same AppendRow the program uses, and the tests then read the flags the
// table worked out by itself. No test sets a flag directly.
class HealthTable : public ::testing::Test {
 protected:
  // RowCount() is read before the row exists, so the texts are built for the index the new row is
  // about to get: 0 for the first, 1 for the second.
  int Add(const CameraPacket& record, const ReplyOrigin& origin) {
    return table.AppendRow(record, MakeRowTexts(record, table.RowCount()), origin);
  }
  // The flags as the user reads them: names joined with commas, or an empty text when there are
  // none.
  std::string Flags(int row) const { return table.Row(row).texts[COL_FLAGS]; }
  CameraTable table;
};

TEST_F(HealthTable, ClonesAreFlaggedTogetherAndTheSurvivorIsClearedWhenOneGoes) {
  Add(Camera(1, {10, 0, 0, 1}), SeenOn({10, 0, 0, 1}));
  EXPECT_EQ(Flags(0), "");
  // Appending the second row must also rewrite row 0, which the caller did not touch.
  Add(Camera(1, {10, 0, 0, 2}), SeenOn({10, 0, 0, 2}));
  EXPECT_EQ(Flags(0), "duplicate MAC");
  EXPECT_EQ(Flags(1), "duplicate MAC");
  EXPECT_EQ(table.RowsWithMac(MakeReply(1).Get(fields::macAddr)), (std::vector<int>{0, 1}));
  EXPECT_EQ(table.CountFlagged(HealthFlag::kDuplicateMac), 2);

  // Deleting row 0 moves the survivor from index 1 to index 0, so Flags(0) now reads the second
  // camera.
  table.DeleteRow(0);
  EXPECT_EQ(Flags(0), "") << "the one left is no longer a clone";
  EXPECT_FALSE(table.Row(0).health.Has(HealthFlag::kDuplicateMac));
  EXPECT_EQ(table.CountFlagged(HealthFlag::kDuplicateMac), 0) << "the count follows a deleted row";
  // AppendRow does not merge repeats. This record equals the one left in the table and still
  // becomes a row of its own, so the count is 2 again.
  Add(Camera(1, {10, 0, 0, 2}), SeenOn({10, 0, 0, 2}));
  EXPECT_EQ(table.CountFlagged(HealthFlag::kDuplicateMac), 2);
  table.DeleteAll();
  EXPECT_EQ(table.CountFlagged(HealthFlag::kDuplicateMac), 0);
}

TEST_F(HealthTable, TwoMacsOnOneAddressAreFlaggedWhetherConfiguredOrAnswering) {
  Add(Camera(1, {10, 0, 0, 1}), SeenOn({10, 0, 0, 1}));
  Add(Camera(2, {10, 0, 0, 1}), SeenOn({10, 0, 0, 2}));  // configured with camera 1's address
  Add(Camera(3, {10, 0, 0, 9}), SeenOn({10, 0, 0, 3}));
  Add(Camera(4, {10, 0, 0, 8}), SeenOn({10, 0, 0, 3}));  // answering from camera 3's address
  EXPECT_EQ(Flags(0), "duplicate IP");
  EXPECT_EQ(Flags(1), "duplicate IP, address mismatch") << "its record names another address than its source";
  EXPECT_EQ(Flags(2), "duplicate IP, address mismatch");
  EXPECT_EQ(Flags(3), "duplicate IP, address mismatch");

  // Camera 2 moves to an address of its own: camera 1 is alone again.
  CameraPacket moved = Camera(2, {10, 0, 0, 2});
  table.ReplaceRow(1, moved, MakeRowTexts(moved, 1));
  EXPECT_EQ(Flags(0), "");
  EXPECT_EQ(Flags(1), "");
  // Rows 2 and 3 still share their source, so the count drops from 4 to 2 and not to 0.
  EXPECT_EQ(table.CountFlagged(HealthFlag::kDuplicateIp), 2);
}

TEST_F(HealthTable, TheViewHearsOfEveryFlagThatChanges) {
  RecordingTableObserver changes;
  Add(Camera(1, {10, 0, 0, 1}), SeenOn({10, 0, 0, 1}));
  // Attached after the first row is in, so the list holds only what the second Add causes.
  table.SetObserver(&changes);
  Add(Camera(1, {10, 0, 0, 2}), SeenOn({10, 0, 0, 2}));
  // The appended row itself is not reported as a changed cell; the older row, whose text was
  // rewritten, is.
  EXPECT_EQ(changes.changed, (std::vector<std::pair<int, int>>{{0, COL_FLAGS}})) << "the first clone's flag changed";
  // `changes` ends with this body while the table lives on in the fixture, so the table must let
  // go of the pointer first.
  table.SetObserver(nullptr);
}

TEST_F(HealthTable, ARowShowsWhereItWasSeenAndWhetherItIsOutOfReach) {
  Add(Camera(1, {10, 0, 0, 1}), SeenOn({10, 0, 0, 1}));
  Add(Camera(2, {10, 0, 7, 1}), SeenOn({10, 0, 7, 1}));
  EXPECT_EQ(table.Row(0).texts[COL_SEEN_VIA], "eth0 10.0.0.200");
  EXPECT_EQ(Flags(0), "");
  EXPECT_EQ(Flags(1), "subnet mismatch");
  // Four at once, in a fixed order.
  Add(Camera(2, {10, 0, 0, 1}), SeenOn({10, 0, 0, 9}, {10, 0, 0, 200}, {255, 255, 255, 255}));
  EXPECT_EQ(Flags(2), "duplicate MAC, duplicate IP, subnet mismatch, address mismatch");
}

TEST_F(HealthTable, ClonesAreNamedWithEveryAddressThatAnswersForThem) {
  Add(Camera(1, {10, 0, 0, 1}), SeenOn({10, 0, 0, 1}));
  Add(Camera(2, {10, 0, 0, 2}), SeenOn({10, 0, 0, 2}));
  Add(Camera(1, {10, 0, 0, 3}), SeenOn({10, 0, 0, 3}));
  Add(Camera(1, {10, 0, 0, 4}), ReplyOrigin{});  // where it answered from is not known: its own address
  const MacBytes one = MakeReply(1).Get(fields::macAddr), two = MakeReply(2).Get(fields::macAddr);
  EXPECT_TRUE(FindClones(table, {two}).empty());
  // A MAC asked for twice gives one group, and a MAC with a single row, like camera 2, gives none.
  const std::vector<CloneGroup> clones = FindClones(table, {two, one, one});
  ASSERT_EQ(clones.size(), 1u);
  EXPECT_EQ(DescribeClones(clones),
            (std::vector<std::string>{"00:1A:2B:00:00:01 is answered by 10.0.0.1, 10.0.0.3 and 10.0.0.4"}));
  table.SetSelected(1, true);
  EXPECT_TRUE(FindSelectedClones(table).empty());
  // Row 2 is one of camera 1's three rows. Selecting one of them is enough to report the group,
  // though rows 0 and 3 stay unselected.
  table.SetSelected(2, true);
  EXPECT_EQ(FindSelectedClones(table).size(), 1u);
}

// `findings` holds the complete messages in the order they are returned, so an extra, missing or
// reordered message fails the case.
struct IpChangeCase {
  const char* name;
  int selected;           // cameras 1..n of the table are selected
  Ipv4Octets newAddress;  // the first camera's
  Ipv4Octets gateway;     // the dialog's
  bool keepOwnGateways;
  std::vector<std::string> findings;
};

TEST_F(HealthTable, AnIpChangeTellsWhatTheOperatorShouldKnowBeforeItIsSent) {
  // Cameras 1..4 at 10.0.0.1..4/24 seen on eth0 10.0.0.200/24; camera 5 at 10.0.0.250.
  for (std::uint8_t n = 1; n <= 4; ++n) Add(Camera(n, {10, 0, 0, n}), SeenOn({10, 0, 0, n}));
  Add(Camera(5, {10, 0, 0, 250}), SeenOn({10, 0, 0, 250}));
  // The range case gives three cameras .254, .255 and .0: the last octet counts up and wraps while
  // the third stays 0. A camera keeping its own address is no clash, because the holder is the
  // camera itself. In the last case the gateway lies in the new subnet, so only the lost reach is
  // reported.
  const IpChangeCase cases[] = {
      {"nothing to say", 1, {10, 0, 0, 20}, {10, 0, 0, 254}, false, {}},
      {"keeping its own address", 1, {10, 0, 0, 1}, {10, 0, 0, 254}, false, {}},
      {"taken by another camera",
       1,
       {10, 0, 0, 250},
       {10, 0, 0, 254},
       false,
       {"10.0.0.250 (for 00:1A:2B:00:00:01) is already the address of 00:1A:2B:00:00:05"}},
      {"range onto .255 and .0",
       3,
       {10, 0, 0, 254},
       {10, 0, 0, 1},
       false,
       {"00:1A:2B:00:00:02 would get 10.0.0.255: the range runs past .255 and this is the subnet's broadcast "
        "address",
        "00:1A:2B:00:00:03 would get 10.0.0.0: the range runs past .255 and wraps to .0 without carrying into the "
        "third octet"}},
      {"gateway elsewhere",
       1,
       {10, 0, 0, 20},
       {10, 0, 1, 254},
       false,
       {"the gateway 10.0.1.254 is outside the subnet of 10.0.0.20/255.255.255.0 (00:1A:2B:00:00:01)"}},
      {"leaving the interface's subnet",
       1,
       {10, 0, 9, 20},
       {10, 0, 9, 254},
       false,
       {"00:1A:2B:00:00:01 would leave the subnet of eth0 10.0.0.200, where it was seen: with 10.0.9.20 this "
        "computer can no longer reach it"}},
  };
  for (const IpChangeCase& c : cases) {
    // The cases share one table, so each sets every row: the first `selected` rows on, the others
    // off. Otherwise a selection would leak into the next case.
    for (int row = 0; row < table.RowCount(); ++row) table.SetSelected(row, row < c.selected);
    IpChange change;
    // Starting from the first camera's own record keeps its mask and MAC, which the checks and
    // their messages use.
    change.packet = table.Row(0).packet;
    change.packet.Set(fields::newIpAddr, c.newAddress);
    change.packet.Set(fields::gateway, c.gateway);
    change.count = c.selected;
    // With `continuous` set, the cameras get addresses counting up from the new one; without it
    // they all get the same.
    change.continuous = c.selected > 1;
    change.keepOwnGateways = c.keepOwnGateways;
    EXPECT_EQ(CheckIpChange(table, change, {}), c.findings) << c.name;
  }
}

TEST_F(HealthTable, InABlockWiderThanA24ARangeOntoDot255IsNoBroadcastAddress) {
  for (std::uint8_t n = 1; n <= 3; ++n) {
    CameraPacket camera = Camera(n, {10, 0, 0, n});
    camera.Set(fields::netMask, {255, 0, 0, 0});
    Add(camera, SeenOn({10, 0, 0, n}, {10, 0, 0, 200}, {255, 0, 0, 0}));
    table.SetSelected(n - 1, true);
  }
  IpChange change;
  change.packet = table.Row(0).packet;
  change.packet.Set(fields::newIpAddr, {10, 0, 0, 254});
  change.packet.Set(fields::gateway, {10, 0, 0, 1});
  change.count = 3;
  change.continuous = true;
  EXPECT_EQ(CheckIpChange(table, change, {}),
            (std::vector<std::string>{"00:1A:2B:00:00:03 would get 10.0.0.0: the range runs past .255 and wraps to "
                                      ".0 without carrying into the third octet"}))
      << "10.0.0.255 is a host of 10.0.0.0/8";
}

TEST_F(HealthTable, SeveralCamerasGivenOneAddressAreTold) {
  for (std::uint8_t n = 1; n <= 2; ++n) Add(Camera(n, {10, 0, 0, n}), SeenOn({10, 0, 0, n}));
  table.SetSelected(0, true);
  table.SetSelected(1, true);
  IpChange change;
  change.packet = table.Row(0).packet;
  change.packet.Set(fields::newIpAddr, {10, 0, 0, 30});
  change.count = 2;
  // Two cameras without counting up means one address for both.
  change.continuous = false;
  EXPECT_EQ(CheckIpChange(table, change, {}),
            (std::vector<std::string>{"00:1A:2B:00:00:01 and 00:1A:2B:00:00:02 would both get 10.0.0.30"}));
}

using CloneScan = DialogHarness;

// During a scan a row stands for a MAC together with its source. Matching by MAC alone would fold
// the clones into one row and hide them; appending every reply would show the repeat as a third
// camera.
TEST_F(CloneScan, OneMacFromTwoAddressesIsTwoRowsAndARepeatOnlyRefreshesItsRow) {
  dlg.OnCommandButton(IDC_START_SCAN);
  loop.AdvanceBy(ms(300));
  Reply(Camera(1, {10, 0, 0, 1}), SeenOn({10, 0, 0, 1}));
  Reply(Camera(1, {10, 0, 0, 2}), SeenOn({10, 0, 0, 2}));
  Reply(Camera(1, {10, 0, 0, 1}), SeenOn({10, 0, 0, 1}));  // camera 1 again
  loop.AdvanceBy(ms(16'000));
  ASSERT_EQ(dlg.Table().RowCount(), 2);
  for (int row = 0; row < 2; ++row) EXPECT_EQ(dlg.Table().Row(row).texts[COL_FLAGS], "duplicate MAC") << row;
  EXPECT_EQ(dlg.Table().Row(0).origin.source, (Ipv4Octets{10, 0, 0, 1}));
  EXPECT_EQ(dlg.Table().Row(1).origin.source, (Ipv4Octets{10, 0, 0, 2}));
}

}  // namespace
}  // namespace norvane::testing

namespace norvane::testing {
namespace {

// A record's own words against what the wire shows: the address it names and
// its ports.
TEST(RecordFlags, ARecordNamingAnotherAddressOrAPortNoServiceCanHaveIsFlagged) {
  // The ports are 32 bits wide so that values past 65535 can be expressed. 65616 is 65536 + 80 and
  // would look like port 80 if cut to 16 bits. Port 0 is bad for HTTP but accepted for RTSP, where
  // it means off.
  struct Case {
    const char* name;
    Ipv4Octets recordAddress;
    Ipv4Octets source;
    std::uint32_t httpPort;
    std::uint32_t rtspPort;
    const char* flags;
  } cases[] = {
      {"its own address", {10, 0, 0, 1}, {10, 0, 0, 1}, 80, 554, ""},
      {"source not known", {10, 0, 0, 1}, {0, 0, 0, 0}, 80, 554, ""},
      {"another address", {10, 0, 0, 1}, {10, 0, 0, 99}, 80, 554, "address mismatch"},
      {"no address at all", {0, 0, 0, 0}, {10, 0, 0, 99}, 80, 554, "address mismatch"},
      {"the highest port", {10, 0, 0, 1}, {10, 0, 0, 1}, 65535, 65535, ""},
      {"no HTTP port", {10, 0, 0, 1}, {10, 0, 0, 1}, 0, 554, "bad port"},
      {"an HTTP port that would wrap to 80", {10, 0, 0, 1}, {10, 0, 0, 1}, 65616, 554, "bad port"},
      {"RTSP off", {10, 0, 0, 1}, {10, 0, 0, 1}, 80, 0, ""},
      {"an RTSP port past the last", {10, 0, 0, 1}, {10, 0, 0, 1}, 80, 70000, "bad port"},
      {"both", {10, 0, 0, 1}, {10, 0, 0, 2}, 0x10000, 554, "address mismatch, bad port"},
  };
  for (const Case& c : cases) {
    CameraTable table;
    CameraPacket record = Camera(1, c.recordAddress);
    record.Set(fields::httpPort, c.httpPort);
    record.Set(fields::rtspPort, c.rtspPort);
    // No interface is given, so a subnet mismatch cannot mix into the expected texts.
    table.AppendRow(record, MakeRowTexts(record, 0), ReplyOrigin{c.source, {}, {}, {}});
    EXPECT_EQ(table.Row(0).texts[COL_FLAGS], c.flags) << c.name;
    // The masked bits must be set exactly when there is a text, so the address mismatch and the
    // bad port each belong to kNoUploadFlags.
    EXPECT_EQ((table.Row(0).health.Bits() & kNoUploadFlags) != 0, std::string(c.flags) != "") << c.name;
  }
}

}  // namespace
}  // namespace norvane::testing

// The checks before an IP or a MAC change is sent: settings no camera can work
// with are found, named with the camera and the value; sound ones, /31 and /32
// subnets and consecutive ranges among them, pass without a word.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CameraRecords.h"
#include "commands/IpChangeChecks.h"
#include "commands/MacChangeChecks.h"
#include "discovery/CameraTable.h"
#include "discovery/RowTexts.h"

namespace norvane::testing {
namespace {

const std::vector<Ipv4Octets> kThisComputer = {{10, 0, 0, 200}, {127, 0, 0, 1}};

// A listed camera: MAC ...:n, its own address and mask, its gateway 10.0.0.254.
struct Listed {
  std::uint8_t n;
  Ipv4Octets address;
  Ipv4Octets mask = k24;
  bool seenOnEth0 = true;  // else where it answered from is not known, and no subnet is compared
};

// What the operator typed; several cameras take the address (counting up) and the gateway only.
struct Typed {
  Ipv4Octets address, mask, gateway;
  Ipv4Octets dns1{10, 0, 0, 53}, dns2{};
};

// `findings` holds the full texts in the order expected, so a case fails on an extra or missing
// finding as well as on a wrong word; an empty list means the settings pass.
struct IpCase {
  const char* name;
  std::vector<Listed> fleet;
  int selected;  // the first rows
  Typed typed;
  std::vector<std::string> findings;
};

const std::vector<Listed> kEth0Fleet = {{1, {10, 0, 0, 1}}, {2, {10, 0, 0, 2}}, {3, {10, 0, 0, 3}}};

// MakeReply makes the record for number `n`, and address and mask are then overwritten, so two
// entries with the same `n` become two rows with one MAC address; the MAC test uses this for its
// clone pair.
CameraTable TableOf(const std::vector<Listed>& fleet) {
  CameraTable table;
  for (const Listed& camera : fleet) {
    CameraPacket record = MakeReply(camera.n);
    record.Set(fields::ipAddr, camera.address);
    record.Set(fields::netMask, camera.mask);
    const ReplyOrigin origin = camera.seenOnEth0 ? ReplyOrigin{camera.address, "eth0", {10, 0, 0, 200}, k24}
                                                 : ReplyOrigin{};
    // RowCount is read before the row is added, so the texts are made with the index the row is
    // about to get.
    table.AppendRow(record, MakeRowTexts(record, table.RowCount()), origin);
  }
  return table;
}

std::vector<std::string> Check(const IpCase& c) {
  CameraTable table = TableOf(c.fleet);
  for (int row = 0; row < c.selected; ++row) table.SetSelected(row, true);
  // As the dialog leaves it: the first camera's record with the typed fields.
  IpChange change;
  change.packet = table.Row(0).packet;
  // The typed address goes into a field of its own and ipAddr keeps the camera's present one;
  // mask, gateway and DNS servers overwrite what the record held.
  change.packet.Set(fields::newIpAddr, c.typed.address);
  change.packet.Set(fields::netMask, c.typed.mask);
  change.packet.Set(fields::gateway, c.typed.gateway);
  change.packet.Set(fields::dns1, c.typed.dns1);
  change.packet.Set(fields::dns2, c.typed.dns2);
  change.count = c.selected;
  change.continuous = c.selected > 1;
  return CheckIpChange(table, change, kThisComputer);
}

TEST(IpChangeChecks, SettingsNoCameraCanWorkWithAreFoundWithTheCameraAndTheValue) {
  const std::vector<Listed> elsewhere = {{4, {192, 168, 9, 4}, k24, false}, {5, {192, 168, 9, 5}, k24, false}};
  const IpCase cases[] = {
      {"this computer's address",
       kEth0Fleet,
       1,
       {{10, 0, 0, 200}, k24, {10, 0, 0, 254}},
       {"10.0.0.200 (for 00:1A:2B:00:00:01) is an address of this computer"}},
      {"this computer's loopback address",
       elsewhere,
       1,
       {{127, 0, 0, 1}, {255, 0, 0, 0}, {}},
       {"127.0.0.1 (for 00:1A:2B:00:00:04) is an address of this computer"}},
      {"the network address of a /24",
       kEth0Fleet,
       1,
       {{10, 0, 0, 0}, k24, {10, 0, 0, 254}},
       {"10.0.0.0 (for 00:1A:2B:00:00:01) is the network address of its subnet 10.0.0.0/255.255.255.0, which no "
        "camera can use"}},
      {"the broadcast address of a /24",
       kEth0Fleet,
       1,
       {{10, 0, 0, 255}, k24, {10, 0, 0, 254}},
       {"10.0.0.255 (for 00:1A:2B:00:00:01) is the broadcast address of its subnet 10.0.0.0/255.255.255.0, which no "
        "camera can use"}},
      {"the network address of a /8",
       elsewhere,
       1,
       {{127, 0, 0, 0}, {255, 0, 0, 0}, {}},
       {"127.0.0.0 (for 00:1A:2B:00:00:04) is the network address of its subnet 127.0.0.0/255.0.0.0, which no "
        "camera can use"}},
      {"the broadcast address of a /30",
       elsewhere,
       1,
       {{192, 168, 9, 7}, {255, 255, 255, 252}, {192, 168, 9, 5}},
       {"192.168.9.7 (for 00:1A:2B:00:00:04) is the broadcast address of its subnet 192.168.9.4/255.255.255.252, "
        "which no camera can use"}},
      {"mask 0.0.0.0",
       kEth0Fleet,
       1,
       {{10, 0, 0, 20}, {}, {10, 0, 0, 254}},
       {"the mask 0.0.0.0 (for 00:1A:2B:00:00:01) leaves no subnet: the camera would take every address for one on "
        "its own network"}},
      {"a mask that is not contiguous",
       kEth0Fleet,
       1,
       {{10, 0, 0, 20}, {255, 0, 255, 0}, {10, 0, 0, 254}},
       {"the mask 255.0.255.0 (for 00:1A:2B:00:00:01) is not contiguous: all its one bits must come before its "
        "zero bits"}},
      {"a mask with one stray bit",
       kEth0Fleet,
       1,
       {{10, 0, 0, 20}, {255, 255, 255, 1}, {10, 0, 0, 0}},
       {"the mask 255.255.255.1 (for 00:1A:2B:00:00:01) is not contiguous: all its one bits must come before its "
        "zero bits"}},
      {"the gateway is the new address",
       kEth0Fleet,
       1,
       {{10, 0, 0, 20}, k24, {10, 0, 0, 20}},
       {"the gateway 10.0.0.20 (for 00:1A:2B:00:00:01) is the camera's own new address: it could reach nothing "
        "outside its subnet"}},
      {"the gateway at the broadcast address of a /24",
       kEth0Fleet,
       1,
       {{10, 0, 0, 20}, k24, {10, 0, 0, 255}},
       {"the gateway 10.0.0.255 (for 00:1A:2B:00:00:01) is the broadcast address of the subnet "
        "10.0.0.0/255.255.255.0, not a router"}},
      {"the gateway at the network address of a /8",
       elsewhere,
       1,
       {{127, 0, 0, 9}, {255, 0, 0, 0}, {127, 0, 0, 0}},
       {"the gateway 127.0.0.0 (for 00:1A:2B:00:00:04) is the network address of the subnet 127.0.0.0/255.0.0.0, "
        "not a router"}},
      {"a range whose gateway is the broadcast address under one camera's own mask",
       {{4, {192, 168, 9, 4}, k24, false}, {5, {192, 168, 9, 5}, {255, 255, 255, 128}, false}},
       2,
       {{192, 168, 9, 20}, k24, {192, 168, 9, 127}},
       {"the gateway 192.168.9.127 (for 00:1A:2B:00:00:05) is the broadcast address of the subnet "
        "192.168.9.0/255.255.255.128, not a router"}},
      {"DNS servers at the broadcast address",
       kEth0Fleet,
       1,
       {{10, 0, 0, 20}, k24, {10, 0, 0, 254}, {255, 255, 255, 255}, {255, 255, 255, 255}},
       {"the first DNS server 255.255.255.255 (for 00:1A:2B:00:00:01) is the broadcast address, not a server",
        "the second DNS server 255.255.255.255 (for 00:1A:2B:00:00:01) is the broadcast address, not a server"}},
      {"a range across this computer's address",
       kEth0Fleet,
       3,
       {{10, 0, 0, 199}, k24, {10, 0, 0, 254}},
       {"10.0.0.200 (for 00:1A:2B:00:00:02) is an address of this computer"}},
      {"a range onto a camera's broadcast address under its own mask",
       {{4, {192, 168, 9, 4}, k24, false}, {5, {192, 168, 9, 5}, {255, 255, 255, 128}, false}},
       2,
       {{192, 168, 9, 126}, k24, {192, 168, 9, 1}},
       {"192.168.9.127 (for 00:1A:2B:00:00:05) is the broadcast address of its subnet 192.168.9.0/255.255.255.128, "
        "which no camera can use"}},
      {"a range whose gateway is one camera's new address",
       kEth0Fleet,
       3,
       {{10, 0, 0, 20}, k24, {10, 0, 0, 21}},
       {"the gateway 10.0.0.21 (for 00:1A:2B:00:00:02) is the camera's own new address: it could reach nothing "
        "outside its subnet"}},
  };
  for (const IpCase& c : cases) EXPECT_EQ(Check(c), c.findings) << c.name;
}

// The near misses of the test above: values that look like a reserved address or a missing setting
// but can work. A check that is too strict fails here, as each expected list is empty.
TEST(IpChangeChecks, SoundSettingsPass) {
  const std::vector<Listed> elsewhere = {{4, {192, 168, 9, 4}, k24, false}, {5, {192, 168, 9, 5}, k24, false}};
  const std::vector<Listed> pairs = {{4, {192, 168, 9, 4}, {255, 255, 255, 254}, false},
                                     {5, {192, 168, 9, 5}, {255, 255, 255, 254}, false}};
  const IpCase cases[] = {
      {"a host address", kEth0Fleet, 1, {{10, 0, 0, 20}, k24, {10, 0, 0, 254}}, {}},
      {"no DNS servers (0.0.0.0 means none)", kEth0Fleet, 1, {{10, 0, 0, 20}, k24, {10, 0, 0, 254}, {}, {}}, {}},
      {"no gateway", kEth0Fleet, 1, {{10, 0, 0, 20}, k24, {}}, {}},
      {"the lower address of a /31", elsewhere, 1, {{192, 168, 7, 0}, {255, 255, 255, 254}, {192, 168, 7, 1}}, {}},
      {"the upper address of a /31", elsewhere, 1, {{192, 168, 7, 1}, {255, 255, 255, 254}, {192, 168, 7, 0}}, {}},
      {"a /32", elsewhere, 1, {{192, 168, 7, 255}, {255, 255, 255, 255}, {}}, {}},
      {"x.x.1.0 in a /16 is a host", elsewhere, 1, {{172, 16, 1, 0}, {255, 255, 0, 0}, {172, 16, 0, 1}}, {}},
      {"x.x.0.255 in a /16 is a host", elsewhere, 1, {{172, 16, 0, 255}, {255, 255, 0, 0}, {172, 16, 0, 1}}, {}},
      {"a range of three", kEth0Fleet, 3, {{10, 0, 0, 20}, k24, {10, 0, 0, 254}}, {}},
      {"a range in /31 subnets", pairs, 2, {{192, 168, 9, 2}, {255, 255, 255, 254}, {}}, {}},
      // The compact form's hidden fields hold the first camera's values; several cameras keep their own.
      {"a range leaves the mask and DNS servers alone",
       kEth0Fleet,
       3,
       {{10, 0, 0, 20}, {}, {10, 0, 0, 254}, {255, 255, 255, 255}, {255, 255, 255, 255}},
       {}},
  };
  for (const IpCase& c : cases) EXPECT_EQ(Check(c), c.findings) << c.name;
}

struct MacCase {
  const char* name;
  MacBytes newMac;
  std::vector<std::string> findings;
};

TEST(MacChangeChecks, AnAddressNoSingleCameraMayHaveOrAnotherCamerasIsFound) {
  // Camera 1 changes; camera 2 is listed once, camera 3 twice (a clone pair).
  CameraTable table = TableOf({{1, {10, 0, 0, 1}}, {2, {10, 0, 0, 2}}, {3, {10, 0, 0, 3}}, {3, {10, 0, 0, 4}}});
  // Read from the table and not written out, so that the case "its own, unchanged" has exactly the
  // address of row 0; that row must not count as another camera's.
  const MacBytes camera = table.Row(0).packet.Get(fields::macAddr);
  const MacCase cases[] = {
      {"broadcast",
       {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
       {"FF:FF:FF:FF:FF:FF (for 00:1A:2B:00:00:01) is the broadcast address, which every device on the network "
        "takes as its own"}},
      {"all zeros", {}, {"00:00:00:00:00:00 (for 00:1A:2B:00:00:01) is all zeros, which names no device"}},
      {"IPv4 multicast",
       {0x01, 0x00, 0x5E, 0x00, 0x00, 0x01},
       {"01:00:5E:00:00:01 (for 00:1A:2B:00:00:01) is a multicast (group) address, which no single device may use "
        "as its own"}},
      {"IPv6 multicast",
       {0x33, 0x33, 0x00, 0x00, 0x00, 0x01},
       {"33:33:00:00:00:01 (for 00:1A:2B:00:00:01) is a multicast (group) address, which no single device may use "
        "as its own"}},
      {"another listed camera's",
       {0x00, 0x1A, 0x2B, 0x00, 0x00, 0x02},
       {"00:1A:2B:00:00:02 (for 00:1A:2B:00:00:01) is already the MAC address of the camera at 10.0.0.2: the two "
        "would be clones, and every command by MAC address would reach both"}},
      {"a clone pair's",
       {0x00, 0x1A, 0x2B, 0x00, 0x00, 0x03},
       {"00:1A:2B:00:00:03 (for 00:1A:2B:00:00:01) is already the MAC address of the camera at 10.0.0.3: the two "
        "would be clones, and every command by MAC address would reach both",
        "00:1A:2B:00:00:03 (for 00:1A:2B:00:00:01) is already the MAC address of the camera at 10.0.0.4: the two "
        "would be clones, and every command by MAC address would reach both"}},
      // Sound ones.
      {"a locally administered address", {0x02, 0x4E, 0x56, 0x00, 0x00, 0x09}, {}},
      {"a vendor's address", {0x00, 0x1A, 0x2B, 0x00, 0x00, 0x63}, {}},
      {"its own, unchanged", camera, {}},
      {"the dialog's first template", {0x0A, 0x5C, 0xE3, 0x0A, 0x0F, 0xFF}, {}},
      {"the dialog's second template", {0x1E, 0x94, 0xB7, 0xDF, 0xFF, 0xFF}, {}},
  };
  for (const MacCase& c : cases) EXPECT_EQ(CheckMacChange(table, camera, c.newMac), c.findings) << c.name;
}

}  // namespace
}  // namespace norvane::testing

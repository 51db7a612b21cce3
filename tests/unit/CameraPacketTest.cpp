/*
 * Checks the byte layout of the camera protocol's fixed-size record and the rules for taking in,
 * judging and sending it. A datagram passes AcceptDatagram, which decides by length and fills up
 * the short form, then IsValidReply, which looks at opcode and magic; MakeCommand turns a reply
 * into a command by changing its head alone. The expected bytes are written out by hand at their
 * offsets, so an error made alike in reading and writing a field still shows.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "discovery/CameraPacket.h"
#include "discovery/CameraText.h"

namespace norvane {
namespace {

// Takes ints so that numbers and characters can be mixed in one list; each is cut to its low byte.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<std::uint8_t> out;
  for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
  return out;
}

// Copies size bytes from offset on. The range is not checked, so it must lie within the packet.
std::vector<std::uint8_t> Slice(const CameraPacket& p, std::size_t offset, std::size_t size) {
  return {p.bytes.begin() + offset, p.bytes.begin() + offset + size};
}

// A camera's reply written byte by byte at the wire offsets, independent of the codec.
CameraPacket SampleReplyBytes() {
  CameraPacket p;
  // The offset is passed by value and moves on with each byte, so one call fills consecutive
  // bytes.
  auto put = [&](std::size_t offset, std::initializer_list<int> values) {
    for (int v : values) p.bytes[offset++] = static_cast<std::uint8_t>(v);
  };
  put(0, {0x02, 0x00});
  put(4, {0xDE, 0xAD, 0xBE, 0xEF});
  put(8, {'s', 't', 'r', 'x'});
  put(12, {0xC0, 0xA8, 0x00, 0x96});
  put(16, {0x00, 0x1A, 0x2B, 0xC3, 0xD4, 0xE5});
  put(36, {255, 255, 255, 0});
  put(40, {192, 168, 0, 1});
  put(44, {8, 8, 8, 8});
  put(48, {8, 8, 4, 4});
  // Numbers are big-endian: 0x1F90 is 8080 here, 0x022A is 554 at byte 196, and 0x00015FCD is
  // 90061 at byte 231.
  put(64, {0x00, 0x00, 0x1F, 0x90});
  put(68, {'a', 'd', 'm', 'i', 'n'});
  put(196, {0x00, 0x00, 0x02, 0x2A});
  put(200, {'4', '3', '5', '2'});
  put(221, {0x00, 0x00, 0x00, 0x03});
  // The flags start at byte 221, right after the 21 bytes of the firmware text, and so are not
  // aligned. The value 3 sets both the auto IP and the DHCP bit.
  put(231, {0x00, 0x01, 0x5F, 0xCD});
  return p;
}

// Reads the handwritten bytes through the field definitions; a wrong offset, width or byte order
// in one of them shows in its own line.
TEST(CameraPacketFields, DecodeEveryFieldAtItsWireOffset) {
  const CameraPacket p = SampleReplyBytes();
  EXPECT_EQ(p.opcode(), OPC_SEARCH_REPLY);
  EXPECT_EQ(p.Get(fields::searchTick), 0xDEADBEEFu);
  EXPECT_EQ(p.Get(fields::magic), CAMERA_MAGIC);
  EXPECT_EQ(FormatIpAddr(p.Get(fields::ipAddr)), "192.168.0.150");
  EXPECT_EQ(FormatMacLower(p.Get(fields::macAddr)), "00:1a:2b:c3:d4:e5");
  EXPECT_EQ(FormatMacUpper(p.Get(fields::macAddr)), "00:1A:2B:C3:D4:E5");
  EXPECT_EQ(FormatIpAddr(p.Get(fields::netMask)), "255.255.255.0");
  EXPECT_EQ(FormatIpAddr(p.Get(fields::gateway)), "192.168.0.1");
  EXPECT_EQ(FormatIpAddr(p.Get(fields::dns1)), "8.8.8.8");
  EXPECT_EQ(FormatIpAddr(p.Get(fields::dns2)), "8.8.4.4");
  EXPECT_EQ(p.Get(fields::httpPort), 8080u);
  EXPECT_EQ(p.Get(fields::userId), "admin");
  EXPECT_EQ(p.Get(fields::rtspPort), 554u);
  EXPECT_EQ(p.Get(fields::fwVersion), "4352");
  EXPECT_TRUE(p.HasFlag(FLAG_AUTO_IP));
  EXPECT_TRUE(p.HasFlag(FLAG_DHCP));
  EXPECT_EQ(p.Get(fields::runTime), 90061u);
}

// The three fields lie side by side: 221 to 224, 225 to 230 and 231 to 234. The different values
// show both the byte order and whether one write ran into its neighbour.
TEST(CameraPacketFields, EncodeWritesBigEndianAtOddOffsets) {
  CameraPacket p;
  p.Set(fields::flags, 0x01020304);
  p.Set(fields::runTime, 0xA1B2C3D4);
  p.Set(fields::newMacAddr, {1, 2, 3, 4, 5, 6});
  EXPECT_EQ(Slice(p, 221, 4), Bytes({1, 2, 3, 4}));
  EXPECT_EQ(Slice(p, 225, 6), Bytes({1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(Slice(p, 231, 4), Bytes({0xA1, 0xB2, 0xC3, 0xD4}));
}

// A text that fills its field has no NUL at the end. Reading must stop after 21 or 128 bytes, or
// it would run on into the fields behind.
TEST(CameraPacketFields, TextsWithoutNulStopAtTheirFieldEnd) {
  CameraPacket p;
  // Fill everything with 'x', so the bytes after each text field are not NUL either.
  p.bytes.fill('x');
  EXPECT_EQ(p.Get(fields::fwVersion), std::string(21, 'x'));
  EXPECT_EQ(p.Get(fields::userId), std::string(128, 'x'));
}

TEST(CameraPacketFields, SettingATextCutsItAndClearsTheRestOfTheField) {
  CameraPacket p;
  p.bytes.fill(0xEE);
  // 30 characters go into a field of 21, so the last 9 are dropped and no NUL is stored.
  p.Set(fields::fwVersion, std::string(30, '7'));
  EXPECT_EQ(p.Get(fields::fwVersion), std::string(21, '7'));
  EXPECT_EQ(p.bytes[221], 0xEE) << "the next field is untouched";
  p.Set(fields::fwVersion, "1.2");
  // The 18 bytes after "1.2" must be zero. A single NUL would satisfy Get, but the old sevens
  // would remain in the record and go out with it.
  EXPECT_EQ(Slice(p, 200, 21), Bytes({'1', '.', '2', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// The cases go from 1 to 3 by setting DHCP, from 1 to 0 by clearing auto IP, and from 0x80000003
// to 0x80000001 by clearing DHCP.
TEST(CameraPacketFlags, SetAndClearOneBitKeepingTheOthers) {
  CameraPacket p;
  p.Set(fields::flags, 1);
  p.SetFlag(FLAG_DHCP, true);
  EXPECT_EQ(Slice(p, 221, 4), Bytes({0, 0, 0, 3}));

  p.Set(fields::flags, 1);
  p.SetFlag(FLAG_AUTO_IP, false);
  EXPECT_EQ(Slice(p, 221, 4), Bytes({0, 0, 0, 0}));

  p.Set(fields::flags, 0x80000003);
  p.SetFlag(FLAG_DHCP, false);
  EXPECT_EQ(p.Get(fields::flags), 0x80000001u) << "unknown bits are carried through";
}

TEST(SearchRequest, HeaderBytesThenZeros) {
  const CameraPacket request = BuildSearchRequest(0x01020304);
  // Opcode 0x0E, three zero bytes, the tick in big-endian order and the four bytes of the magic,
  // "strx" in ASCII.
  EXPECT_EQ(Slice(request, 0, 12), Bytes({0x0E, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04, 0x73, 0x74, 0x72, 0x78}));
  for (std::size_t i = 12; i < CAMERA_PACKET_SIZE; ++i) {
    ASSERT_EQ(request.bytes[i], 0) << "byte " << i;
  }
}

// 231 and 235 bytes are the two lengths allowed; the 4 bytes between them are the run time. The
// lengths in between are refused, so a run time cut in the middle is never read.
TEST(AcceptDatagram, OnlyTheFullAndTheShortLengthsAreAccepted) {
  const struct {
    std::size_t length;
    bool accepted;
  } cases[] = {{0, false},   {1, false},  {100, false}, {230, false}, {231, true},  {232, false},  {233, false},
               {234, false}, {235, true}, {236, false}, {256, false}, {300, false}, {1500, false}, {65507, false}};
  for (const auto& c : cases) {
    // The content is the same filler for all lengths, so acceptance here depends on the length
    // alone; opcode and magic are left to IsValidReply.
    const std::vector<std::uint8_t> datagram(c.length, 0x42);
    EXPECT_EQ(AcceptDatagram(datagram).has_value(), c.accepted) << c.length << " bytes";
  }
}

TEST(AcceptDatagram, ShortReplyIsZeroFilledToTheFullRecord) {
  std::vector<std::uint8_t> datagram(CAMERA_PACKET_SHORT_SIZE);
  // Fills the datagram with 1 to 231, so each byte is different and none is zero, and a shifted or
  // missing byte would show.
  std::iota(datagram.begin(), datagram.end(), std::uint8_t{1});
  const auto record = AcceptDatagram(datagram);
  ASSERT_TRUE(record);
  EXPECT_TRUE(std::equal(datagram.begin(), datagram.end(), record->bytes.begin()));
  // The run time begins at byte 231, just past the end of the short form, so it reads as 0. A zero
  // therefore can also mean that the camera sent none.
  EXPECT_EQ(record->Get(fields::runTime), 0u);
}

// Both conditions must hold. The wrong magic differs from the right one in a single bit, 0x58 for
// 0x78 in the last byte, so all four bytes have to be compared.
TEST(IsValidReply, NeedsTheReplyOpcodeAndTheMagic) {
  const struct {
    const char* name;
    std::uint8_t opcode;
    std::uint32_t magic;
    bool valid;
  } cases[] = {
      {"reply with magic", OPC_SEARCH_REPLY, CAMERA_MAGIC, true},
      {"reply with wrong magic", OPC_SEARCH_REPLY, 0x73747258, false},
      {"reply with zero magic", OPC_SEARCH_REPLY, 0, false},
      {"search request", OPC_SEARCH, CAMERA_MAGIC, false},
      {"listed echo", OPC_LISTED, CAMERA_MAGIC, false},
      {"opcode zero", 0, CAMERA_MAGIC, false},
  };
  for (const auto& c : cases) {
    CameraPacket p;
    p.Set(fields::opcode, c.opcode);
    p.Set(fields::magic, c.magic);
    EXPECT_EQ(IsValidReply(p), c.valid) << c.name;
  }
}

TEST(MakeCommand, SettingsCommandsRaiseOpFlagOthersKeepIt) {
  const struct {
    std::uint8_t opcode;
    std::uint8_t expectedOpFlag;
  } cases[] = {{OPC_SET_IP, 1},  {OPC_SET_MAC, 1}, {OPC_SET_AUTO_IP, 1},     {OPC_SET_DHCP, 1},  {OPC_REBOOT, 7},
               {OPC_FACTORY, 7}, {OPC_LISTED, 7},  {OPC_UPDATE_COMPLETE, 7}, {OPC_KEY_CENTER, 7}};
  for (const auto& c : cases) {
    CameraPacket reply = SampleReplyBytes();
    // 7 is neither 0 nor 1, so a flag that was kept can be told from one that was raised or
    // cleared.
    reply.Set(fields::opFlag, 7);
    CameraPacket command = reply;
    MakeCommand(command, c.opcode);
    EXPECT_EQ(command.opcode(), c.opcode);
    EXPECT_EQ(command.Get(fields::opFlag), c.expectedOpFlag) << "opcode " << int(c.opcode);
    // The comparison starts at byte 2, behind the opcode and the op flag. The remaining bytes must
    // be the camera's own, because a command sends its current settings back with it.
    EXPECT_TRUE(std::equal(reply.bytes.begin() + 2, reply.bytes.end(), command.bytes.begin() + 2))
        << "opcode " << int(c.opcode) << " changed bytes it does not own";
  }
}

}  // namespace
}  // namespace norvane

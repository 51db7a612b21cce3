/*
 * Checks how a camera's packet becomes the texts of its table row. FwVersionText turns the
 * firmware string into a hex number, and MakeRowTexts builds the row from the packet and a
 * zero-based row index. Packet strings may hold broken UTF-8 or control characters, and the row
 * must still come out whole and readable.
 */
#include <gtest/gtest.h>

#include "CameraRecords.h"
#include "discovery/RowTexts.h"

namespace norvane::testing {
namespace {

// Leading white space and one sign are accepted, digits are read up to the first other character,
// and no digits give 0. So "  +12x" is read as 12 and shown as c, and -1 appears as its 32-bit
// two's complement.
TEST(FwVersionText, LeadingDecimalNumberInLowerCaseHex) {
  const struct {
    const char* firmware;
    const char* shown;
  } cases[] = {
      {"4352", "1100"},
      {"1.2.3", "1"},
      {"V2.0", "0"},
      {"", "0"},
      {"  +12x", "c"},
      {"-1", "ffffffff"},
      {"\t255", "ff"},
      {"+-5", "0"},
      {"99999999999", "7fffffff"},  // held to the 32-bit range
      {"-99999999999", "80000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(FwVersionText(c.firmware), c.shown) << '"' << c.firmware << '"';
}

TEST(RowTexts, EveryColumnOfOneRow) {
  CameraPacket p = MakeReply(7, "4352.1");
  p.Set(fields::macAddr, {0xAB, 0xCD, 0xEF, 0x01, 0x02, 0x03});
  p.Set(fields::httpPort, 8080);
  p.SetFlag(FLAG_DHCP, true);
  // Row index 4 gives the number 5, and the run time cell stands for 90061 s: 86400 for the day
  // plus 3661 for 01:01:01.
  const auto texts = MakeRowTexts(p, 4);
  const std::array<std::string, kColumnCount> expected = {"5",
                                                          "1100",
                                                          "AB:CD:EF:01:02:03",
                                                          "10.0.0.7",
                                                          "10.0.0.254",
                                                          "255.255.255.0",
                                                          "10.0.0.53",
                                                          "0.0.0.0",
                                                          "8080",
                                                          "554",
                                                          "1 Day ( 01:01:01 )",
                                                          "Ready",
                                                          "OFF",
                                                          "ON",
                                                          "admin"};
  EXPECT_EQ(texts, expected);
}

TEST(RowTexts, RunTimeOfZeroLeavesTheCellEmpty) {
  CameraPacket p = MakeReply(1);
  p.Set(fields::runTime, 0);
  EXPECT_EQ(MakeRowTexts(p, 0)[COL_RUN_TIME], "");
  const CameraPacket full = MakeReply(1);
  // Cutting the packet to the short size drops the run time, which then reads as 0 and gives the
  // same empty cell.
  const CameraPacket shortReply = *AcceptDatagram(std::span(full.bytes).first(CAMERA_PACKET_SHORT_SIZE));
  EXPECT_EQ(MakeRowTexts(shortReply, 0)[COL_RUN_TIME], "");
}

TEST(RowTexts, TextsThatAreNotValidInTheLocaleStayWholeAndReadable) {
  CameraPacket p = MakeReply(1);
  // C4 AB is a valid two-byte character and stays. B8 has no lead byte, DE lacks its continuation
  // byte and FF never occurs in UTF-8, so each becomes U+FFFD, written EF BF BD.
  p.Set(fields::userId, "\xC4\xAB\xB8\xDE-cam\xFF");
  // The literal is split because \xFF12 would be read as one long hex escape.
  p.Set(fields::fwVersion,
        "\xFF"
        "12");
  const auto texts = MakeRowTexts(p, 0);
  EXPECT_EQ(texts[COL_USER_ID], "\xC4\xAB\xEF\xBF\xBD\xEF\xBF\xBD-cam\xEF\xBF\xBD");
  EXPECT_EQ(texts[COL_FW_VERSION], "0");
  EXPECT_EQ(texts[COL_AUTO], "OFF") << "the rest of the row is intact";
}

TEST(RowTexts, ForgedUserIdsShowTheirControlCharactersEscaped) {
  const struct {
    const char* name;
    std::string userId;
    std::string shown;
  } cases[] = {
      {"newline and tab", "cam\n\tB", "cam\\n\\tB"},
      {"terminal escape", "\x1b[2J\x1b]0;x\x07", "\\x1b[2J\\x1b]0;x\\x07"},
      {"C1 control", "\xC2\x9B[31m", "\\u009b[31m"},
      {"right-to-left override", "cam\xE2\x80\xAEgpj.exe", "cam\\u202egpj.exe"},
      {"formula, shown as it is", "=HYPERLINK(\"http://x\",\"y\")", "=HYPERLINK(\"http://x\",\"y\")"},
  };
  for (const auto& c : cases) {
    CameraPacket p = MakeReply(1);
    p.Set(fields::userId, c.userId);
    EXPECT_EQ(MakeRowTexts(p, 0)[COL_USER_ID], c.shown) << c.name;
  }
}

}  // namespace
}  // namespace norvane::testing

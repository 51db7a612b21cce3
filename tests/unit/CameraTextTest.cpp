/*
 * Checks the conversions between a camera's raw values and the texts shown for them: run times, IP
 * and MAC addresses, typed IPv4 addresses and text fields of unknown encoding. The tests share no
 * state and call plain functions, most of them over a table of inputs and results. Malformed input
 * has a defined result too: an address is refused, while a text is kept with its bad bytes
 * replaced.
 */
#include <gtest/gtest.h>

#include "discovery/CameraText.h"

namespace norvane {
namespace {

TEST(RunTimeText, DaysThenClockTime) {
  // 90061 seconds is 86400 + 3661, so one day and 01:01:01. The largest value leaves 23295 seconds
  // after 49710 days, which is 06:28:15; signed arithmetic would turn it negative.
  const struct {
    std::uint32_t seconds;
    const char* text;
  } cases[] = {
      {0, "0 Day ( 00:00:00 )"},
      {59, "0 Day ( 00:00:59 )"},
      {90061, "1 Day ( 01:01:01 )"},
      {10 * 86400, "10 Day ( 00:00:00 )"},
      {4294967295u, "49710 Day ( 06:28:15 )"},  // unsigned all the way
  };
  for (const auto& c : cases) EXPECT_EQ(FormatRunTimeText(c.seconds), c.text) << c.seconds;
}

TEST(AddressTexts, DottedAndColonForms) {
  EXPECT_EQ(FormatIpAddr({0, 0, 0, 0}), "0.0.0.0");
  EXPECT_EQ(FormatIpAddr({255, 255, 255, 255}), "255.255.255.255");
  EXPECT_EQ(FormatMacLower({0xAB, 0xCD, 0xEF, 0x01, 0x02, 0xFF}), "ab:cd:ef:01:02:ff");
  EXPECT_EQ(FormatMacUpper({0xAB, 0xCD, 0xEF, 0x01, 0x02, 0xFF}), "AB:CD:EF:01:02:FF");
}

TEST(ParseIpv4, AcceptsOnlyFourDecimalPartsUpTo255) {
  const struct {
    const char* text;
    bool ok;
    Ipv4Octets octets;
  } cases[] = {
      {"192.168.0.150", true, {192, 168, 0, 150}},
      {"0.0.0.0", true, {0, 0, 0, 0}},
      {"255.255.255.255", true, {255, 255, 255, 255}},
      {"256.1.1.1", false, {}},
      {"1.2.3", false, {}},
      {"1.2.3.4.5", false, {}},
      {"1..3.4", false, {}},
      {"1.2.3.4 ", false, {}},
      {"-1.2.3.4", false, {}},
      {"0001.2.3.4", false, {}},
      {"", false, {}},
  };
  for (const auto& c : cases) {
    const auto parsed = ParseIpv4(c.text);
    // An assertion rather than an expectation, so the test ends here before an empty result could
    // be dereferenced below.
    ASSERT_EQ(parsed.has_value(), c.ok) << '"' << c.text << '"';
    if (c.ok) {
      EXPECT_EQ(*parsed, c.octets) << c.text;
    }
  }
}

TEST(DisplayText, WellFormedUtf8PassesAndEveryBadByteIsReplaced) {
  // One replacement stands for each bad byte, not for each bad sequence: a three-byte surrogate
  // gives three.
  const std::string R = "\xEF\xBF\xBD";  // U+FFFD
  const struct {
    const char* name;
    std::string raw;
    std::string shown;
  } cases[] = {
      {"ascii", "4352", "4352"},
      {"hangul", "\xEC\xB9\xB4\xEB\xA9\x94\xEB\x9D\xBC", "\xEC\xB9\xB4\xEB\xA9\x94\xEB\x9D\xBC"},
      {"lone high byte",
       "a\xFF"
       "b",
       "a" + R + "b"},
      {"legacy code page text", "\xB0\xA1\xB0\xA2", R + R + R + R},
      {"cut sequence at the end", "ab\xEC\xB9", "ab" + R + R},
      {"overlong nul", "\xC0\x80", R + R},
      {"surrogate", "\xED\xA0\x80", R + R + R},
      {"above U+10FFFF", "\xF4\x90\x80\x80", R + R + R + R},
      {"four-byte emoji", "\xF0\x9F\x93\xB7", "\xF0\x9F\x93\xB7"},
  };
  for (const auto& c : cases) EXPECT_EQ(ToDisplayText(c.raw), c.shown) << c.name;
}

}  // namespace
}  // namespace norvane

// How norvane-cli reads the cameras an operator chose: address ranges and
// lists of MAC addresses in each form a person or a script writes them.
#include <gtest/gtest.h>

#include "CameraChoice.h"

namespace norvane::cli {
namespace {

TEST(AddressRangeTest, EachFormCoversExactlyItsAddresses) {
  const struct {
    const char* text;
    Ipv4Octets inside, justOutside;
  } cases[] = {
      {"127.10.0.5", {127, 10, 0, 5}, {127, 10, 0, 6}},
      {"127.10.0.5-20", {127, 10, 0, 20}, {127, 10, 0, 21}},
      {"127.10.0.5-20", {127, 10, 0, 5}, {127, 10, 0, 4}},
      {"127.10.0.250-127.10.1.3", {127, 10, 1, 0}, {127, 10, 1, 4}},
      {"127.10.0.0/24", {127, 10, 0, 255}, {127, 10, 1, 0}},
      {"127.10.0.77/24", {127, 10, 0, 0}, {127, 9, 255, 255}},  // any address of the block names it
      {"127.10.0.9/32", {127, 10, 0, 9}, {127, 10, 0, 8}},
      {"0.0.0.0/0", {255, 255, 255, 255}, {255, 255, 255, 255}},
  };
  for (const auto& c : cases) {
    const auto range = ParseAddressRange(c.text);
    // The range is dereferenced below, so a text that was not read must end the test here.
    ASSERT_TRUE(range) << c.text;
    EXPECT_TRUE(range->Contains(c.inside)) << c.text;
    // The /0 block has no address outside it. Its row repeats the inside address in the other
    // column to say that there is nothing to check.
    if (c.inside != c.justOutside) {
      EXPECT_FALSE(range->Contains(c.justOutside)) << c.text;
    }
  }
}

// A reversed range such as 20-5 is refused, not swapped. A trailing character, as in "/8x", or an
// end above 255 spoils the whole text; no shorter range is taken from its valid beginning.
TEST(AddressRangeTest, TextsThatNameNoAddressesAreRefused) {
  for (const char* text : {"", "127.10.0", "127.10.0.256", "127.10.0.20-5", "127.10.0.5-300", "127.10.0.0/33",
                           "127.10.0.0/", "127.10.0.0/-1", "127.10.0.0/8x", "127.10.0.5-", "-127.10.0.5", "all"}) {
    EXPECT_FALSE(ParseAddressRange(text)) << text;
  }
}

// The texts below name kCamera2 before kCamera1, so a reader that sorted the addresses would not
// pass.
const MacBytes kCamera1{0x02, 0x4E, 0x56, 0, 0, 1}, kCamera2{0x02, 0x4E, 0x56, 0, 0, 2};

// The caller does not say which form the text has; ReadMacList has to tell plain lines, JSON and
// CSV apart from the text alone. All forms must give the same two cameras. When a camera is named
// twice, its first place counts, even if the letter case differs the second time.
TEST(MacListTest, EveryFormAPersonOrScanWritesGivesTheCamerasInOrderEachOnce) {
  // The sixteen column titles of the CSV form. The first camera under them has commas inside two
  // quoted cells, which must not be taken as column ends.
  const std::string csvTitles =
      "mac,ip,gateway,netmask,dns1,dns2,http_port,rtsp_port,fw_ver,firmware,run_time_s,auto_ip,dhcp,user_id,seen_via,"
      "flags\n";
  const struct {
    const char* form;
    std::string text;
  } cases[] = {
      {"one a line", "02:4e:56:00:00:02\n02-4E-56-00-00-01\n"},
      {"comments, blanks, CRLF, no last newline",
       "# boxes of the east wing\r\n\r\n  02:4E:56:00:00:02 \r\n02:4E:56:00:00:01"},
      {"a camera twice", "02:4E:56:00:00:02\n02:4E:56:00:00:01\n02:4e:56:00:00:02\n"},
      {"scan's JSON", R"([{"mac": "02:4E:56:00:00:02", "ip": "127.10.0.2", "flags": []},
                         {"mac": "02:4E:56:00:00:01", "ip": "127.10.0.1", "flags": ["duplicate IP"]}])"},
      {"jq's stream of cameras", "{\"mac\": \"02:4E:56:00:00:02\"}\n{\"mac\": \"02:4E:56:00:00:01\"}\n"},
      {"jq's stream of MAC texts", "\"02:4E:56:00:00:02\"\n\"02:4E:56:00:00:01\"\n"},
      {"scan's CSV", csvTitles +
                         "02:4E:56:00:00:02,127.10.0.2,127.10.255.254,255.0.0.0,127.0.0.53,0.0.0.0,80,554,"
                         "1100,2.0.1,12,false,false,\"cam, two\",lo 127.0.0.1,\"duplicate IP, subnet mismatch\"\n"
                         "02:4E:56:00:00:01,127.10.0.1,,,,,,,,,,,,,\n"},
      {"CSV with mac in another column", "ip,mac\n127.10.0.2,02:4E:56:00:00:02\n127.10.0.1,02:4E:56:00:00:01\n"},
  };
  for (const auto& c : cases) {
    const Result<std::vector<MacBytes>> macs = ReadMacList(c.text);
    // The message is fetched just when the check fails; the list is dereferenced in the next line,
    // so a failure has to stop the test.
    ASSERT_TRUE(macs) << c.form << ": " << macs.GetError().Message();
    EXPECT_EQ(*macs, (std::vector<MacBytes>{kCamera2, kCamera1})) << c.form;
  }
}

TEST(MacListTest, AListThatIsNotOneIsRefusedNamingWhere) {
  const struct {
    const char* fault;
    std::string text;
    const char* where;  // in the error
  } cases[] = {
      {"a line that is no MAC", "02:4E:56:00:00:01\ncamera two\n", "line 2: not a MAC address: \"camera two\""},
      {"a MAC with a group short", "02:4E:56:00:00:1\n", "line 1"},
      {"a control character, escaped in the error", "02:4E:56:00:00:01\n\x1b[2J\n", "\\x1b[2J"},
      {"broken JSON", "[{\"mac\": \"02:4E:56:00:00:01\"},", "not valid JSON"},
      {"a JSON camera without mac", "[{\"ip\": \"127.10.0.1\"}]", "camera 1 has no \"mac\" field"},
      {"a JSON number", "[\"02:4E:56:00:00:01\", 7]", "camera 2 is neither a camera nor a MAC address"},
      {"a CSV cell that is no MAC", "mac,ip\n02:4E:56:00:00:01,127.10.0.1\nnone,127.10.0.2\n", "line 3"},
      {"a CSV quote left open", "mac,ip\n\"02:4E:56:00:00:01,127.10.0.1\n", ""},
      {"not UTF-8", "02:4E:56:00:00:01\n\xff\xfe\n", "not UTF-8 text"},
  };
  for (const auto& c : cases) {
    const Result<std::vector<MacBytes>> macs = ReadMacList(c.text);
    ASSERT_FALSE(macs) << c.fault;
    // Looks for a part of the message, so the wording around it may change while the place named
    // must stay.
    EXPECT_NE(macs.GetError().Message().find(c.where), std::string::npos)
        << c.fault << ": " << macs.GetError().Message();
  }
}

// A list without entries is a success with an empty vector, not an error. A caller that must have
// cameras has to check for that itself.
TEST(MacListTest, AnEmptyListHoldsNoCamera) {
  for (const char* text : {"", "\n\n", "# nothing yet\n", "[]"}) {
    const Result<std::vector<MacBytes>> macs = ReadMacList(text);
    ASSERT_TRUE(macs) << text;
    EXPECT_TRUE(macs->empty()) << text;
  }
}

}  // namespace
}  // namespace norvane::cli

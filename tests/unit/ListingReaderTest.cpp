// Reading a camera list back takes what the writer writes and what a
// spreadsheet writes of it (CRLF line ends), and refuses anything else with an
// error that says what is wrong, rather than reading part of it.
#include <gtest/gtest.h>
#include <algorithm>

#include <nlohmann/json.hpp>
#include <string>

#include "base/CsvText.h"
#include "discovery/CameraColumns.h"
#include "discovery/CameraListReader.h"

namespace norvane::testing {
namespace {

// The sixteen column names in the one order the reader accepts. Cases below cut this text up, so
// it has to start with "mac,ip" and end with the flags column.
const std::string kHeader =
    "mac,ip,gateway,netmask,dns1,dns2,http_port,rtsp_port,fw_ver,firmware,run_time_s,auto_ip,dhcp,user_id,seen_via,"
    "flags";
// Sixteen fields to match the header. The quoted user_id holds a comma, doubled quotes and a line
// end, so this one record takes two lines of text; line numbers expected in errors depend on that.
const std::string kRow =
    "00:1A:2B:00:00:01,10.0.0.1,10.0.0.254,255.255.255.0,10.0.0.53,0.0.0.0,80,554,1100,2.0.1,90061,false,false,"
    "\"a,\"\"b\"\"\nc\",eth0 10.0.0.200,\"duplicate MAC, subnet mismatch\"";

// One camera as JSON, each field of the listing with a value of its kind.
nlohmann::json JsonCamera() {
  nlohmann::json camera;
  for (const CameraColumn& column : CameraColumns()) {
    if (IsListed(column)) camera[std::string(column.key)] = "text";
  }
  camera["http_port"] = 80;
  camera["run_time_s"] = 90061u;
  camera["dhcp"] = true;
  camera["flags"] = nlohmann::json::array({"duplicate MAC", "duplicate IP"});
  return camera;
}

// `camera` changed by `change`, in a list of one, as text.
std::string JsonListWith(void (*change)(nlohmann::json&)) {
  // The change arrives as a plain function pointer, so the lambdas given by the cases cannot
  // capture anything. Each call starts from a fresh camera, so no change leaks into another case.
  nlohmann::json camera = JsonCamera();
  change(camera);
  return nlohmann::json::array({camera}).dump();
}

TEST(ListingReaderTest, ReadsWhatTheWriterAndASpreadsheetWrite) {
  // A header alone and an empty JSON array are valid lists of no cameras, not errors. The "schema"
  // key is accepted with the value 1 although it is not a field of the listing.
  const struct {
    const char* name;
    std::string text;
    ListingFormat format;
    std::size_t cameras;
  } cases[] = {
      {"CSV, header only", kHeader + "\n", ListingFormat::Csv, 0},
      {"CSV, two cameras", kHeader + "\n" + kRow + "\n" + kRow + "\n", ListingFormat::Csv, 2},
      {"CSV, no line end at the end", kHeader + "\n" + kRow, ListingFormat::Csv, 1},
      {"CSV, CRLF line ends", kHeader + "\r\n" + kRow + "\r\n", ListingFormat::Csv, 1},
      {"JSON, empty list", "[]\n", ListingFormat::Json, 0},
      {"JSON, two cameras", nlohmann::json::array({JsonCamera(), JsonCamera()}).dump(2), ListingFormat::Json, 2},
      {"JSON, with its version", JsonListWith([](auto& c) { c["schema"] = 1; }), ListingFormat::Json, 1},
  };
  for (const auto& c : cases) {
    const auto read = ReadCameraList(c.text, c.format);
    // Stops the test on a failure, as the size below can only be read from a result that holds a
    // list.
    ASSERT_TRUE(read.Ok()) << c.name << ": " << read.GetError().Message();
    EXPECT_EQ(read->size(), c.cameras) << c.name;
  }
}

TEST(ListingReaderTest, CsvFieldsAndJsonValuesComeBackAsText) {
  const auto csv = ReadCameraList(kHeader + "\n" + kRow + "\n", ListingFormat::Csv);
  ASSERT_TRUE(csv.Ok()) << csv.GetError().Message();
  EXPECT_EQ(csv->at(0).at("user_id"), "a,\"b\"\nc");
  EXPECT_EQ(csv->at(0).at("flags"), "duplicate MAC, subnet mismatch");
  EXPECT_EQ(csv->at(0).at("mac"), "00:1A:2B:00:00:01");

  const auto json = ReadCameraList(nlohmann::json::array({JsonCamera()}).dump(), ListingFormat::Json);
  ASSERT_TRUE(json.Ok()) << json.GetError().Message();
  EXPECT_EQ(json->at(0).at("http_port"), "80");
  EXPECT_EQ(json->at(0).at("run_time_s"), "90061");
  EXPECT_EQ(json->at(0).at("dhcp"), "true");
  EXPECT_EQ(json->at(0).at("flags"), "duplicate MAC, duplicate IP");
  EXPECT_EQ(json->at(0).size(), static_cast<std::size_t>(std::count_if(CameraColumns().begin(), CameraColumns().end(),
                                                                       [](const auto& c) { return IsListed(c); })));
}

TEST(ListingReaderTest, RefusesWhatIsNotACameraListAndSaysWhy) {
  const std::string reordered = "ip,mac" + kHeader.substr(6);
  const struct {
    const char* name;
    std::string text;
    ListingFormat format;
    std::string says;  // a part of the message
  } cases[] = {
      {"CSV, empty", "", ListingFormat::Csv, "header"},
      {"CSV, other columns", "name,address\n", ListingFormat::Csv, "header"},
      {"CSV, a column short", kHeader.substr(0, kHeader.rfind(',')) + "\n", ListingFormat::Csv, "header"},
      {"CSV, a column more", kHeader + ",extra\n", ListingFormat::Csv, "header"},
      {"CSV, columns reordered", reordered + "\n", ListingFormat::Csv, "header"},
      {"CSV, a camera short of a field", kHeader + "\n" + kRow.substr(0, kRow.rfind(",\"duplicate")) + "\n",
       ListingFormat::Csv, "camera 1 has 15 fields"},
      {"CSV, a camera with a field more", kHeader + "\n" + kRow + "\n" + kRow + ",x\n", ListingFormat::Csv,
       "camera 2 has 17 fields"},
      {"CSV, a blank line", kHeader + "\n\n" + kRow + "\n", ListingFormat::Csv, "camera 1 has 1 fields"},
      {"CSV, a quote left open", kHeader + "\n" + kRow + "\n\"abc,\n", ListingFormat::Csv, "line 4: a quoted"},
      {"CSV, a quote inside a plain field", kHeader + "\nab\"c\n", ListingFormat::Csv, "line 2: a quote inside"},
      {"CSV, text after a closing quote", kHeader + "\n\"ab\"c,\n", ListingFormat::Csv, "line 2: text after"},
      {"JSON, empty", "", ListingFormat::Json, "not valid JSON"},
      {"JSON, cut short", "[{\"mac\": ", ListingFormat::Json, "not valid JSON"},
      {"JSON, an object for a list", JsonCamera().dump(), ListingFormat::Json, "not a list"},
      {"JSON, a number for a camera", "[1]", ListingFormat::Json, "camera 1 is not an object"},
      {"JSON, a field missing", JsonListWith([](auto& c) { c.erase("dns2"); }), ListingFormat::Json,
       "camera 1 has no field dns2"},
      {"JSON, a field more", JsonListWith([](auto& c) { c["extra"] = 1; }), ListingFormat::Json, "not listed"},
      {"JSON, a field more beside the version", JsonListWith([](auto& c) {
         c["schema"] = 1;
         c["extra"] = 1;
       }),
       ListingFormat::Json, "not listed"},
      {"JSON, another version", JsonListWith([](auto& c) { c["schema"] = 2; }), ListingFormat::Json,
       "another version (2)"},
      {"JSON, a null value", JsonListWith([](auto& c) { c["ip"] = nullptr; }), ListingFormat::Json, "field ip"},
      {"JSON, a fraction", JsonListWith([](auto& c) { c["http_port"] = 1.5; }), ListingFormat::Json, "field http_port"},
      {"JSON, an object value", JsonListWith([](auto& c) { c["mac"] = nlohmann::json::object(); }), ListingFormat::Json,
       "field mac"},
      {"JSON, a number among the flags", JsonListWith([](auto& c) { c["flags"].push_back(3); }), ListingFormat::Json,
       "field flags"},
      // Refused before it is parsed: a parser or a copy that recursed on it would take the stack.
      {"JSON, lists nested 134,000 deep", std::string(134'000, '[') + std::string(134'000, ']'), ListingFormat::Json,
       "nested deeper than 32 levels"},
      {"JSON, a field nested 100,000 deep",
       "[{\"mac\": " + std::string(100'000, '[') + std::string(100'000, ']') + "}]", ListingFormat::Json,
       "nested deeper than 32 levels"},
      {"aligned table", "MAC Address  IP Address\n0 camera(s)\n", ListingFormat::Table, "table"},
  };
  for (const auto& c : cases) {
    const auto read = ReadCameraList(c.text, c.format);
    ASSERT_FALSE(read.Ok()) << c.name;
    EXPECT_EQ(read.GetError().code, ErrorCode::kMalformedFile) << c.name;
    EXPECT_NE(read.GetError().Message().find(c.says), std::string::npos) << c.name << ": " << read.GetError().Message();
  }
}

TEST(ListingReaderTest, CsvFieldsRoundTripThroughQuoting) {
  // Covers what quoting has to protect: commas, quotes and both kinds of line end, besides empty,
  // plain and UTF-8 text. The last literal is split because a hex escape takes in every hex digit
  // after it, and "d" is one.
  const std::string texts[] = {"",
                               "plain",
                               "a,b",
                               "say \"hi\"",
                               "\"",
                               "two\nlines",
                               "cr\r\nlf",
                               ",",
                               "S\xC3\xBC"
                               "d"};
  // The first field is added outside the loop so that commas stand only between fields.
  std::string line = CsvField(texts[0]);
  for (std::size_t i = 1; i < std::size(texts); ++i) line += "," + CsvField(texts[i]);
  const auto records = ParseCsv(line + "\n");
  ASSERT_TRUE(records.Ok()) << records.GetError().Message();
  // Two of the texts contain line ends, yet there is one record: a line end inside quotes does not
  // end it.
  ASSERT_EQ(records->size(), 1u);
  // The CRLF inside a field comes back whole, whereas one at the end of a record is dropped.
  EXPECT_EQ(records->at(0), std::vector<std::string>(std::begin(texts), std::end(texts)));
}

}  // namespace
}  // namespace norvane::testing

// The camera list written for a file (JSON, CSV) holds exactly the listing's
// fields, camera for camera, in the order asked for; read back, both formats
// agree but for the formula guard CSV puts on a text. The aligned table and
// the tab-separated copy show the window's texts without breaking a line.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "CameraRecords.h"
#include "base/DisplayText.h"
#include "discovery/CameraListReader.h"
#include "discovery/CameraListing.h"
#include "discovery/RowTexts.h"

namespace norvane::testing {
namespace {

// Has a comma, quotes and a line break: CSV must quote it and double the quotes, JSON must escape
// it, and the table must keep it on one line.
const std::string kAwkwardUserId = "lobby, \"east\"\nsecond line";
// Starts with "=", which a spreadsheet would run as a formula when it opens the CSV or takes the
// pasted copy.
const std::string kFormulaUserId = "=HYPERLINK(\"http://x\",\"y\")";
// The literal is split before the "d" because a hex escape takes as many hex digits as follow:
// "\xBCd" would be read as one escape too large for a char.
const std::string kUtf8UserId =
    "Kamera S\xC3\xBC"
    "d \xE2\x98\x83";  // "Kamera Süd ☃"

ReplyOrigin SeenOnEth0(Ipv4Octets source) {
  return ReplyOrigin{source, "eth0", {10, 0, 0, 200}, Ipv4Octets{255, 255, 255, 0}};
}

// Row 0 and 1: one MAC address answering from two addresses (a clone). Row 2:
// configured outside the subnet it was seen on. Row 3: DHCP on, a port read as
// a negative number, no run time.
class CameraListingTest : public ::testing::Test {
 protected:
  // The rows are added in the order that Expected() and the row numbers in the tests rely on. A
  // new camera belongs at the end, with its entry in Expected().
  void SetUp() override {
    CameraPacket first = MakeReply(1);
    first.Set(fields::userId, kAwkwardUserId);
    Add(first, SeenOnEth0({10, 0, 0, 1}));

    // Built from the same number as the first camera, so it has the same MAC address; just its IP
    // address is changed. The user id stays the default, which tells the two rows apart in the
    // output.
    CameraPacket clone = MakeReply(1);
    clone.Set(fields::ipAddr, {10, 0, 0, 2});
    Add(clone, SeenOnEth0({10, 0, 0, 2}));

    CameraPacket elsewhere = MakeReply(3);
    elsewhere.Set(fields::ipAddr, {192, 168, 5, 3});
    elsewhere.Set(fields::userId, kFormulaUserId);
    Add(elsewhere, SeenOnEth0({10, 0, 0, 3}));

    CameraPacket dhcp = MakeReply(4);
    dhcp.Set(fields::userId, kUtf8UserId);
    dhcp.Set(fields::flags, FLAG_DHCP);
    // Read as a signed 32-bit number this is -1. The listing shows that value and flags it as a
    // bad port; it does not hide it.
    dhcp.Set(fields::httpPort, 0xFFFFFFFFu);
    dhcp.Set(fields::runTime, 0);
    Add(dhcp, SeenOnEth0({10, 0, 0, 4}));
  }

  // The index passed to MakeRowTexts is the count before the append, which is the row this camera
  // is about to get. Flags such as "duplicate MAC" need no step here, though the first camera gets
  // its flag after it was added, when the clone arrives.
  void Add(const CameraPacket& record, const ReplyOrigin& origin) {
    table.AppendRow(record, MakeRowTexts(record, table.RowCount()), origin);
  }

  // The fields of a camera built by MakeReply(n) and seen on eth0.
  static ListedCamera Plain(int n) {
    // The number is put straight after fixed text to make the last MAC group, so n must be a
    // single digit. The run time 90061 is one day, one hour, one minute and one second: 86400 +
    // 3600 + 60 + 1.
    const std::string end = std::to_string(n);
    return {{"mac", "00:1A:2B:00:00:0" + end},
            {"ip", "10.0.0." + end},
            {"gateway", "10.0.0.254"},
            {"netmask", "255.255.255.0"},
            {"dns1", "10.0.0.53"},
            {"dns2", "0.0.0.0"},
            {"http_port", "80"},
            {"rtsp_port", "554"},
            {"fw_ver", "1100"},
            {"firmware", "4352"},
            {"run_time_s", "90061"},
            {"auto_ip", "false"},
            {"dhcp", "false"},
            {"user_id", "admin"},
            {"seen_via", "eth0 10.0.0.200"},
            {"flags", ""}};
  }

  // What a file holds for rows 0..3, as ReadCameraList gives it from JSON.
  static std::vector<ListedCamera> Expected() {
    // Starts from the plain cameras and changes just the fields that SetUp made different. The
    // second entry is Plain(1) again because the clone shares the MAC address.
    std::vector<ListedCamera> cameras = {Plain(1), Plain(1), Plain(3), Plain(4)};
    cameras[0]["user_id"] = kAwkwardUserId;
    cameras[0]["flags"] = "duplicate MAC";
    cameras[1]["ip"] = "10.0.0.2";
    cameras[1]["flags"] = "duplicate MAC";
    cameras[2]["ip"] = "192.168.5.3";
    cameras[2]["user_id"] = kFormulaUserId;
    cameras[2]["flags"] = "subnet mismatch, address mismatch";  // configured elsewhere than it answered from
    cameras[3]["user_id"] = kUtf8UserId;
    cameras[3]["dhcp"] = "true";
    cameras[3]["http_port"] = "-1";
    cameras[3]["flags"] = "bad port";
    cameras[3]["run_time_s"] = "0";
    return cameras;
  }

  // Writes the rows as text and parses them again, so a test compares field values and not the
  // layout of the text. A failed read is reported with EXPECT, since ASSERT cannot be used in a
  // function that returns a value; the empty list returned then makes the caller's comparison go
  // on without touching a missing value.
  std::vector<ListedCamera> WrittenAndRead(std::span<const int> rows, ListingFormat format) const {
    const Result<std::vector<ListedCamera>> read = ReadCameraList(CameraListText(table, rows, format), format);
    EXPECT_TRUE(read.Ok()) << read.GetError().Message();
    return read.Ok() ? read.Value() : std::vector<ListedCamera>{};
  }

  // GoogleTest makes a new fixture for each test, so a test may change this table without
  // affecting the others.
  CameraTable table;
};

TEST_F(CameraListingTest, JsonHoldsEveryFieldOfEveryCameraAsTheCameraSentIt) {
  const std::vector<int> all = {0, 1, 2, 3};
  EXPECT_EQ(WrittenAndRead(all, ListingFormat::Json), Expected());
}

// Just the formula user id gets an apostrophe in front. The port "-1" of the last camera stays as
// it is, although it starts with a minus, because it is a number.
TEST_F(CameraListingTest, CsvHoldsTheSameFieldsWithTextsGuardedAgainstFormulas) {
  std::vector<ListedCamera> expected = Expected();
  expected[2]["user_id"] = "'" + kFormulaUserId;
  const std::vector<int> all = {0, 1, 2, 3};
  EXPECT_EQ(WrittenAndRead(all, ListingFormat::Csv), expected);
}

// The clone written alone still carries "duplicate MAC": the flags come from the whole table, not
// from the rows chosen. An empty choice must still give a text that reads back as a list of no
// cameras.
TEST_F(CameraListingTest, OnlyTheRowsAskedForAreWrittenInTheOrderAsked) {
  const std::vector<ListedCamera> expected = Expected();
  const struct {
    const char* name;
    std::vector<int> rows;
  } cases[] = {{"none", {}}, {"one", {2}}, {"reversed", {3, 1, 0}}, {"a clone alone", {1}}};
  for (const auto& c : cases) {
    std::vector<ListedCamera> wanted;
    for (int row : c.rows) wanted.push_back(expected[static_cast<std::size_t>(row)]);
    EXPECT_EQ(WrittenAndRead(c.rows, ListingFormat::Json), wanted) << c.name;
    // Just the count is compared for CSV, as its guarded user id would differ from the JSON values
    // in wanted.
    EXPECT_EQ(WrittenAndRead(c.rows, ListingFormat::Csv).size(), wanted.size()) << c.name;
  }
}

// The overload without row numbers must give the same bytes as naming all rows in order, in each
// of the three formats.
TEST_F(CameraListingTest, TheAllRowsFormWritesEveryRowInTableOrder) {
  const std::vector<int> all = {0, 1, 2, 3};
  for (ListingFormat format : {ListingFormat::Table, ListingFormat::Json, ListingFormat::Csv}) {
    std::ostringstream out;
    WriteCameraList(table, format, out);
    EXPECT_EQ(out.str(), CameraListText(table, all, format)) << static_cast<int>(format);
  }
}

TEST_F(CameraListingTest, TheTableShowsTheWindowsTextsOneLineACameraAndCountsThem) {
  const std::vector<int> rows = {2, 0};
  const std::string text = CameraListText(table, rows, ListingFormat::Table);
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // A title line, two cameras and the count. The user id of row 0 holds a line break, so a raw one
  // would make this five lines.
  ASSERT_EQ(lines.size(), 4u) << text;
  // rfind with position 0 looks at the start of the line alone, so this is a test for a prefix.
  EXPECT_EQ(lines[0].rfind("MAC Address", 0), 0u) << text;
  EXPECT_EQ(lines[1].rfind("00:1A:2B:00:00:03  192.168.5.3", 0), 0u) << text;
  EXPECT_NE(lines[2].find("lobby, \"east\"\\nsecond line"), std::string::npos) << text;
  EXPECT_EQ(lines[3], "2 camera(s)");
  // Aligned: the IP address column starts at the same place on every line.
  const std::size_t ipColumn = lines[0].find("IP Address");
  // Byte positions will do here, because what stands before the IP address is plain ASCII. The
  // width test below has to measure columns instead.
  EXPECT_EQ(lines[1].find("192.168.5.3"), ipColumn);
  EXPECT_EQ(lines[2].find("10.0.0.1"), ipColumn);
}

// A user id of wide characters (each two columns on a terminal) and one of
// plain ones: the column after them starts where the eye expects, and a table
// given a width leaves out the least useful columns until it fits, and says so.
TEST(CameraListingWidth, ColumnsAlignByDisplayWidthAndATableFitsTheWidthGiven) {
  CameraTable table;
  CameraPacket wide = MakeReply(1);
  wide.Set(fields::userId, "\xE3\x82\xAB\xE3\x83\xA1\xE3\x83\xA9");  // three katakana: 9 bytes, 6 columns
  table.AppendRow(wide, MakeRowTexts(wide, 0), SeenOnEth0({10, 0, 0, 1}));
  CameraPacket plain = MakeReply(2);
  plain.Set(fields::userId, "lobby-cam");
  table.AppendRow(plain, MakeRowTexts(plain, 1), SeenOnEth0({10, 0, 0, 2}));
  const std::vector<int> rows = {0, 1};
  // Gives the table's lines at a given width. Zero means no limit: all columns are written and the
  // last line has no note about columns left out.
  const auto lines = [&](std::size_t width) {
    std::ostringstream out;
    WriteCameraList(table, rows, ListingFormat::Table, out, ListingReader::kTerminal, width);
    std::vector<std::string> split;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) split.push_back(line);
    return split;
  };
  const std::vector<std::string> all = lines(0);
  ASSERT_EQ(all.size(), 4u);
  // Measures the columns in front of "Seen via", not the bytes. In the row with the katakana the
  // byte offset is 3 higher than the column, 9 bytes against 6 columns, so comparing find()
  // results would fail on a table that is aligned correctly.
  const std::size_t seenVia = DisplayWidth(all[0].substr(0, all[0].find("Seen via")));
  EXPECT_EQ(DisplayWidth(all[1].substr(0, all[1].find("eth0"))), seenVia) << all[1];
  EXPECT_EQ(DisplayWidth(all[2].substr(0, all[2].find("eth0"))), seenVia) << all[2];
  EXPECT_EQ(all[3], "2 camera(s)");

  const std::vector<std::string> fitted = lines(80);
  ASSERT_EQ(fitted.size(), 4u);
  // The title line and the two cameras must fit. The closing note is not held to the width.
  for (std::size_t i = 0; i < 3; ++i) EXPECT_LE(DisplayWidth(fitted[i]), 80u) << fitted[i];
  for (const char* kept : {"MAC Address", "IP Address", "Firmware", "Flags"})
    EXPECT_NE(fitted[0].find(kept), std::string::npos) << kept << " stays: " << fitted[0];
  EXPECT_EQ(fitted[0].find("DNS2"), std::string::npos) << "the least useful goes first: " << fitted[0];
  // Again a prefix test: DNS2 and then DNS1 must be the first columns given up, and further names
  // may follow them.
  EXPECT_EQ(fitted[3].rfind("2 camera(s); left out to fit 80 columns (--wide shows them): DNS2, DNS1", 0), 0u)
      << fitted[3];
}

// Four cases: one column for ASCII, two for wide characters, none for a combining mark, and one
// for a byte that is not UTF-8, since a replacement character is shown for it.
TEST(DisplayWidth, WideCharactersTakeTwoColumnsAndCombiningMarksNone) {
  EXPECT_EQ(DisplayWidth("cam-01"), 6u);
  EXPECT_EQ(DisplayWidth("\xE3\x82\xAB\xE3\x83\xA1"), 4u);  // two katakana
  EXPECT_EQ(DisplayWidth("e\xCC\x81"), 1u);                 // e and a combining acute accent
  EXPECT_EQ(DisplayWidth("\xFF"), 1u);                      // not UTF-8: shown as one U+FFFD
}

// Splits a copied text into lines and cells, as a spreadsheet would on pasting.
std::vector<std::vector<std::string>> Grid(const std::string& text) {
  std::vector<std::vector<std::string>> grid;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line, '\n');) {
    auto& cells = grid.emplace_back();
    std::istringstream split(line);
    for (std::string cell; std::getline(split, cell, '\t');) cells.push_back(cell);
    // getline gives no cell for what follows a final tab, so "a\t" would yield one cell instead of
    // two. The empty last cell is added here; without it the column counts below would be one
    // short.
    if (!line.empty() && line.back() == '\t') cells.emplace_back();
  }
  return grid;
}

TEST_F(CameraListingTest, TheCopyIsAGridOfTheWindowsTextsUnderItsTitles) {
  std::vector<std::string> titles;
  for (int c = 0; c < kColumnCount; ++c) titles.push_back("Title " + std::to_string(c));
  // Row 2 is left out on purpose of the comparison below: its formula user id gets an apostrophe
  // in the copy, so it would not equal the window's text.
  const std::vector<int> rows = {3, 0};
  const std::string text = CopyText(table, rows, titles);
  ASSERT_EQ(text.back(), '\n');
  const auto grid = Grid(text);
  ASSERT_EQ(grid.size(), 3u) << text;
  EXPECT_EQ(grid[0], titles);
  for (std::size_t line = 1; line < grid.size(); ++line) {
    const CameraRow& row = table.Row(rows[line - 1]);
    ASSERT_EQ(grid[line].size(), static_cast<std::size_t>(kColumnCount)) << text;
    for (int c = 0; c < kColumnCount; ++c) EXPECT_EQ(grid[line][static_cast<std::size_t>(c)], row.texts[c]) << c;
  }
  EXPECT_EQ(grid[1][COL_HTTP_PORT], "-1");  // a number, not a formula: no guard
}

// Each tab, CR and LF becomes one space, so "a\r\nb" gets two. The guard also covers a text that
// begins with a tab or a line break: "\t=1" becomes "' =1", with the apostrophe in front of the
// space.
TEST_F(CameraListingTest, ACopiedCellNeverBreaksTheGridNorStartsAFormula) {
  const struct {
    const char* name;
    std::string text;
    std::string copied;
  } cases[] = {
      {"tab inside", "a\tb", "a b"},
      {"line breaks inside", "a\r\nb\nc", "a  b c"},
      {"formula", kFormulaUserId, "'" + kFormulaUserId},
      {"minus first", "-1+2", "'-1+2"},
      {"tab first", "\t=1", "' =1"},
      {"newline first", "\n=1", "' =1"},
      {"non-ASCII", kUtf8UserId, kUtf8UserId},
      {"empty", "", ""},
  };
  const std::vector<std::string> titles(kColumnCount, "T");
  const std::vector<int> rows = {1};
  for (const auto& c : cases) {
    // Puts the text into the cell directly, past MakeRowTexts, so the raw tabs and line breaks
    // reach CopyText and its own handling is what is tested.
    table.SetText(1, COL_USER_ID, c.text);
    const auto grid = Grid(CopyText(table, rows, titles));
    ASSERT_EQ(grid.size(), 2u) << c.name;
    ASSERT_EQ(grid[1].size(), static_cast<std::size_t>(kColumnCount)) << c.name;
    EXPECT_EQ(grid[1][COL_USER_ID], c.copied) << c.name;
  }
}

// A user id made to drive a terminal: escape, right-to-left override,
// left-to-right isolate, DEL, a C1 control and a line break.
TEST_F(CameraListingTest, ControlAndBidiCharactersAreEscapedInJsonAlwaysAndInCsvOnlyForATerminal) {
  const std::string hostile = "\x1b[2Jcam\xE2\x80\xAEgpj\xE2\x81\xA6\x7f\xC2\x9B\nB";
  CameraPacket record = MakeReply(7);
  record.Set(fields::userId, hostile);
  CameraTable hostileTable;
  hostileTable.AppendRow(record, MakeRowTexts(record, 0), SeenOnEth0({10, 0, 0, 7}));
  const std::vector<int> rows = {0};
  // The characters that must not reach a terminal. The line break is not among them, because the
  // output has line breaks of its own and a search for one would always succeed.
  const std::string raw[] = {"\x1b", "\xE2\x80\xAE", "\xE2\x81\xA6", "\x7f", "\xC2\x9B"};
  const std::string escapedForDisplay = "\\x1b[2Jcam\\u202egpj\\u2066\\x7f\\u009b\\nB";
  const struct {
    const char* name;
    ListingFormat format;
    ListingReader reader;
    std::string userId;  // as the text holds it
    bool rawLeft;        // the exact characters are in the text
  } cases[] = {
      {"JSON to a file", ListingFormat::Json, ListingReader::kFileOrPipe,
       R"("\u001b[2Jcam\u202egpj\u2066\u007f\u009b\nB")", false},
      {"JSON to a terminal", ListingFormat::Json, ListingReader::kTerminal,
       R"("\u001b[2Jcam\u202egpj\u2066\u007f\u009b\nB")", false},
      {"CSV to a file: exact", ListingFormat::Csv, ListingReader::kFileOrPipe, "\"" + hostile + "\"", true},
      {"CSV to a terminal", ListingFormat::Csv, ListingReader::kTerminal, "," + escapedForDisplay + ",", false},
      {"table to a terminal", ListingFormat::Table, ListingReader::kTerminal, escapedForDisplay, false},
  };
  // The quoting of the CSV differs with the reader. To a file the raw line break forces quotes
  // around the cell; to a terminal it has become a backslash and an n, nothing is left that needs
  // quotes, and the text stands bare between two commas.
  for (const auto& c : cases) {
    std::ostringstream out;
    WriteCameraList(hostileTable, rows, c.format, out, c.reader);
    const std::string text = out.str();
    EXPECT_NE(text.find(c.userId), std::string::npos) << c.name << ":\n" << text;
    for (const std::string& character : raw) {
      // Checks both directions: the characters must be gone from the escaped outputs and must all
      // be present in the exact CSV.
      EXPECT_EQ(text.find(character) != std::string::npos, c.rawLeft) << c.name << ":\n" << text;
    }
  }
  const Result<std::vector<ListedCamera>> json = ReadCameraList(CameraListText(hostileTable, rows, ListingFormat::Json),
                                                                ListingFormat::Json);
  ASSERT_TRUE(json.Ok()) << json.GetError().Message();
  ASSERT_EQ(json->size(), 1u);
  EXPECT_EQ(json->front().at("user_id"), hostile) << "the escapes read back as the camera's text";
}

TEST_F(CameraListingTest, TitlesTheWindowLeftOutAreEmptyAndOnesBeyondTheColumnsAreDropped) {
  const std::vector<int> rows;
  const std::vector<std::string> few = {"No.", "=Version"};
  // Titles get the formula guard as well. One tab follows "No." and kColumnCount - 2 follow the
  // second title, which makes kColumnCount - 1 separators, so the grid keeps its full width though
  // just two titles were given.
  EXPECT_EQ(CopyText(table, rows, few), "No.\t'=Version" + std::string(kColumnCount - 2, '\t') + "\n");
  std::vector<std::string> many(kColumnCount + 3, "x");
  const auto grid = Grid(CopyText(table, rows, many));
  ASSERT_EQ(grid.size(), 1u);
  EXPECT_EQ(grid[0].size(), static_cast<std::size_t>(kColumnCount));
}

}  // namespace
}  // namespace norvane::testing

// The one table of columns: every column is whole, and every list (the CLI's
// aligned table, CSV, JSON, the copy) writes the table's columns in its
// order, so a row added to a table shows in each of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CameraRecords.h"
#include "base/CsvText.h"
#include "base/MachineJson.h"
#include "discovery/CameraColumns.h"
#include "discovery/CameraListReader.h"
#include "discovery/CameraListing.h"
#include "discovery/CameraText.h"
#include "discovery/RowTexts.h"

namespace norvane::testing {
namespace {

// Checks the rules each row of CameraColumns() must keep, then that the lists follow that table.
// The expected keys and headings are taken from the same columns the lists are given, so a new
// column needs no change here. A fixture fills a table with three cameras, and its tests write
// them as CSV, JSON, aligned text and copied text and take the results apart again. WithProbe
// makes a copy of the columns with one more in it, which is handed to the writers and readers to
// show that they go by the columns they get.
std::vector<std::string> ListedKeys(std::span<const CameraColumn> columns) {
  std::vector<std::string> keys;
  for (const CameraColumn& column : columns) {
    if (IsListed(column)) keys.emplace_back(column.key);
  }
  return keys;
}

// The aligned table is headed by these, while CSV and JSON use the keys.
std::vector<std::string> ListedHeadings(std::span<const CameraColumn> columns) {
  std::vector<std::string> headings;
  for (const CameraColumn& column : columns) {
    if (IsListed(column)) headings.emplace_back(column.heading);
  }
  return headings;
}

// The words of an aligned table's line, as its cells are two spaces apart.
std::vector<std::string> Cells(const std::string& line) {
  // Cells are split at two or more spaces, so a single space stays inside its cell: "A B  C   D"
  // gives "A B", "C" and "D". An empty cell leaves no trace and the cells after it move one place
  // to the left, so an index into the result holds only when the cells before it have text.
  std::vector<std::string> cells;
  for (std::size_t at = 0; at < line.size();) {
    const std::size_t end = std::min(line.find("  ", at), line.size());
    if (end > at) cells.push_back(line.substr(at, end - at));
    at = line.find_first_not_of(' ', end);
    if (at == std::string::npos) break;
  }
  return cells;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(CameraColumns, EveryColumnIsWholeAndEveryWindowPlaceHasOne) {
  std::set<std::string> keys;
  std::vector<int> windowColumns;
  for (const CameraColumn& column : CameraColumns()) {
    // A window column may have no key, so its title names it in the trace.
    const std::string name = column.key.empty() ? std::string(column.title) : std::string(column.key);
    SCOPED_TRACE(name);
    EXPECT_TRUE(column.id == kNotAWindowColumn || (column.id >= 0 && column.id < kColumnCount));
    EXPECT_NE(column.cellText, nullptr);
    EXPECT_NE(column.sortKey, nullptr);
    EXPECT_GT(column.widthChars, 0);
    EXPECT_FALSE(column.tooltip.empty());
    EXPECT_GE(column.dropRank, 0);
    if (column.id != kNotAWindowColumn) {
      EXPECT_FALSE(column.title.empty());
      windowColumns.push_back(column.id);
      // Compares addresses: the lookup must give this very row of the table, so two rows with the
      // same id would fail here.
      EXPECT_EQ(&WindowColumn(column.id), &column);
    } else {
      EXPECT_TRUE(column.title.empty());
      EXPECT_TRUE(IsListed(column)) << "a column shown nowhere";
    }
    if (IsListed(column)) {
      EXPECT_TRUE(keys.insert(std::string(column.key)).second) << "the JSON name is taken";
      EXPECT_NE(column.value, nullptr);
      EXPECT_FALSE(column.heading.empty());
    } else {
      // Rank 0 means the column is not dropped; ranks above 0 are for listed columns alone.
      EXPECT_EQ(column.dropRank, 0) << "a narrow terminal cannot leave out what it does not show";
    }
  }
  std::sort(windowColumns.begin(), windowColumns.end());
  std::vector<int> everyPlace(kColumnCount);
  for (int i = 0; i < kColumnCount; ++i) everyPlace[static_cast<std::size_t>(i)] = i;
  // Once sorted, the ids must be exactly 0 to kColumnCount - 1, which catches both a place with no
  // column and a place taken twice: with three places, 0, 1, 1 is not 0, 1, 2.
  EXPECT_EQ(windowColumns, everyPlace);
  // Each droppable column has a rank of its own, so the order a narrow
  // terminal drops them in is the table's and nobody else's.
  std::set<int> ranks;
  for (const CameraColumn& column : CameraColumns()) {
    if (column.dropRank > 0) {
      EXPECT_TRUE(ranks.insert(column.dropRank).second) << column.key;
    }
  }
}

// A few cameras listed as the scan lists them.
class ColumnsInEveryList : public ::testing::Test {
 protected:
  void SetUp() override {
    for (std::uint8_t n = 1; n <= 3; ++n) {
      const CameraPacket record = MakeReply(n);
      // RowCount() is read before the row is added, so cameras 1, 2 and 3 get the row indexes 0, 1
      // and 2. The origin repeats the address in the packet, so each camera answers from its own
      // address.
      table.AppendRow(record, MakeRowTexts(record, table.RowCount()),
                      ReplyOrigin{record.Get(fields::ipAddr), "eth0", {10, 0, 0, 200}, Ipv4Octets{255, 255, 255, 0}});
    }
  }

  std::vector<int> AllRows() const { return {0, 1, 2}; }

  CameraTable table;
};

TEST_F(ColumnsInEveryList, TheListsWriteTheTablesColumnsInItsOrder) {
  const std::vector<int> rows = AllRows();
  const std::vector<std::string> keys = ListedKeys(CameraColumns());

  const auto csv = ParseCsv(CameraListText(table, rows, ListingFormat::Csv));
  ASSERT_TRUE(csv.Ok());
  EXPECT_EQ(csv->front(), keys);

  const nlohmann::json json = nlohmann::json::parse(CameraListText(table, rows, ListingFormat::Json));
  ASSERT_EQ(json.size(), rows.size());
  // nlohmann::json keeps an object's keys sorted by name, so the table's order cannot be seen here
  // and only the set of keys is compared. The schema key is taken out first, as it is no column.
  std::set<std::string> jsonKeys;
  for (const auto& item : json.at(0).items()) jsonKeys.insert(item.key());
  jsonKeys.erase(kJsonSchemaKey);
  EXPECT_EQ(jsonKeys, std::set<std::string>(keys.begin(), keys.end()));

  const std::vector<std::string> tableLines = Lines(CameraListText(table, rows, ListingFormat::Table));
  ASSERT_FALSE(tableLines.empty());
  EXPECT_EQ(Cells(tableLines.front()), ListedHeadings(CameraColumns()));

  std::vector<std::pair<std::string, std::string>> texts = ListingTexts(table.Row(0));
  std::vector<std::string> textKeys;
  for (const auto& [key, text] : texts) textKeys.push_back(key);
  EXPECT_EQ(textKeys, keys);

  // The copy's titles line is the window's columns by place.
  std::vector<std::string> titles;
  for (int c = 0; c < kColumnCount; ++c) titles.emplace_back(WindowColumn(c).title);
  const std::string copy = CopyText(table, rows, titles);
  std::string titleLine;
  for (int c = 0; c < kColumnCount; ++c) titleLine += (c ? "\t" : "") + std::string(WindowColumn(c).title);
  EXPECT_EQ(Lines(copy).front(), titleLine);
}

// A column only a test knows: the camera's MAC address in lower case.
nlohmann::json ProbeValue(const CameraRow& row) { return FormatMacLower(row.packet.Get(fields::macAddr)); }
// The cell has a "probe " prefix that ProbeValue lacks, so a test can tell which of the two a list
// used: the aligned table shows the cell's text, while CSV, JSON and ListingTexts carry the bare
// value.
std::string ProbeCell(const CameraPacket& record, int) {
  return "probe " + FormatMacLower(record.Get(fields::macAddr));
}
SortKey ProbeKey(const CameraRow&) { return {}; }

std::vector<CameraColumn> WithProbe(int dropRank) {
  std::vector<CameraColumn> columns(CameraColumns().begin(), CameraColumns().end());
  // Third in the table, but second among the listed columns, since one of the two before it is not
  // listed. That is why the tests look for it at index 1 in a line's cells and at index 2 in the
  // columns.
  columns.insert(columns.begin() + 2, CameraColumn{kNotAWindowColumn, "", "probe", "Probe", 8, ProbeCell, ProbeValue,
                                                   ProbeKey, SortOrder::kNone, false, "A test's column", dropRank});
  return columns;
}

TEST_F(ColumnsInEveryList, ARowAddedToTheTableShowsInEveryList) {
  const std::vector<CameraColumn> columns = WithProbe(0);
  const std::vector<int> rows = AllRows();
  const std::string mac = FormatMacLower(table.Row(1).packet.Get(fields::macAddr));

  const std::string csvText = CameraListText(table, rows, ListingFormat::Csv, ListingReader::kFileOrPipe, columns);
  const auto csv = ParseCsv(csvText);
  ASSERT_TRUE(csv.Ok());
  EXPECT_EQ(csv->front(), ListedKeys(columns));
  const auto probeAt = static_cast<std::size_t>(std::find(csv->front().begin(), csv->front().end(), "probe") -
                                                csv->front().begin());
  // Without the heading, find would give the end and probeAt would equal the size, so this stops
  // the test before the lookup below.
  ASSERT_LT(probeAt, csv->front().size());
  // Index 0 is the heading line, so row 1 is at 2; the JSON array below has no heading and holds
  // the same row at 1.
  EXPECT_EQ(csv->at(2).at(probeAt), mac);

  const std::string jsonText = CameraListText(table, rows, ListingFormat::Json, ListingReader::kFileOrPipe, columns);
  EXPECT_EQ(nlohmann::json::parse(jsonText).at(1).at("probe"), mac);

  // Both read back by the same table, and not by the one without the column.
  for (const auto& [format, text] :
       {std::pair{ListingFormat::Csv, csvText}, std::pair{ListingFormat::Json, jsonText}}) {
    const auto read = ReadCameraList(text, format, columns);
    ASSERT_TRUE(read.Ok()) << read.GetError().Message();
    EXPECT_EQ(read->at(1).at("probe"), mac);
    // Read with the default columns, the unknown "probe" makes the whole list fail rather than
    // being skipped.
    EXPECT_FALSE(ReadCameraList(text, format).Ok());
  }

  std::ostringstream aligned;
  // A width of 0 sets no limit, so no column is left out.
  WriteCameraList(table, rows, ListingFormat::Table, aligned, ListingReader::kFileOrPipe, 0, columns);
  const std::vector<std::string> lines = Lines(aligned.str());
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(Cells(lines[0]), ListedHeadings(columns));
  EXPECT_EQ(Cells(lines[2]).at(1), "probe " + mac);  // after the MAC address

  const auto texts = ListingTexts(table.Row(1), columns);
  EXPECT_EQ(texts.at(1), (std::pair<std::string, std::string>{"probe", mac}));
}

TEST_F(ColumnsInEveryList, ANarrowTerminalLeavesOutTheColumnsByTheirRank) {
  const std::vector<int> rows = AllRows();
  // Unranked, the test's column always stays and DNS2 goes first; ranked
  // before every other, it goes first.
  struct Case {
    bool probeRankedFirst;
    const char* firstLeftOut;
  };
  for (const Case& c : {Case{false, "DNS2"}, Case{true, "Probe"}}) {
    std::vector<CameraColumn> columns = WithProbe(0);
    if (c.probeRankedFirst) {
      // Moves each ranked column up by one, so ranks 1, 2, 3 become 2, 3, 4 and rank 1 is free for
      // the probe at index 2. Their order among themselves is kept, and columns with rank 0 still
      // stay.
      for (CameraColumn& column : columns) column.dropRank += column.dropRank > 0 ? 1 : 0;
      columns[2].dropRank = 1;
    }
    std::ostringstream full;
    WriteCameraList(table, rows, ListingFormat::Table, full, ListingReader::kFileOrPipe, 0, columns);
    const std::size_t fullWidth = Lines(full.str()).front().size();
    std::ostringstream narrow;
    // One character less than the full heading line is enough to force a column out, and the first
    // one to go is what is being tested.
    WriteCameraList(table, rows, ListingFormat::Table, narrow, ListingReader::kFileOrPipe, fullWidth - 1, columns);
    const std::vector<std::string> lines = Lines(narrow.str());
    SCOPED_TRACE(lines.back());
    const std::string named = "(--wide shows them): ";
    const std::size_t at = lines.back().find(named);
    ASSERT_NE(at, std::string::npos);
    const std::string leftOut = lines.back().substr(at + named.size());
    // The names are parted by ", " in the order the columns were dropped. With a single name, find
    // gives npos and substr takes the whole text.
    EXPECT_EQ(leftOut.substr(0, leftOut.find(", ")), c.firstLeftOut);
    const std::vector<std::string> headings = Cells(lines.front());
    EXPECT_EQ(std::find(headings.begin(), headings.end(), "Probe") != headings.end(), !c.probeRankedFirst);
  }
}

}  // namespace
}  // namespace norvane::testing

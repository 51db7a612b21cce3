// The camera table's index by MAC address follows its rows through deletes,
// sorts and rows listed at their place in a kept order, a refreshed row tells the view only what changed, and the
// filter hides rows, which then cannot be selected.
#include <gtest/gtest.h>

#include <vector>

#include "CameraRecords.h"
#include "RecordingTableObserver.h"
#include "discovery/CameraTable.h"
#include "discovery/RowTexts.h"

namespace norvane::testing {
namespace {

// Reads the address back out of a whole reply, so lookups use the very bytes the rows hold; its
// last byte is n, which ShownCameras relies on.
MacBytes MacOf(std::uint8_t n) { return MakeReply(n).Get(fields::macAddr); }

class CameraTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Camera n starts at row n - 1, so the tests below can address camera 3 as row 2.
    for (std::uint8_t n = 1; n <= 5; ++n) table.AppendRow(MakeReply(n), MakeRowTexts(MakeReply(n), n - 1));
  }
  // Row index of each camera 1..5, -1 for none.
  std::vector<int> Positions() const {
    std::vector<int> out;
    for (std::uint8_t n = 1; n <= 5; ++n) out.push_back(table.IndexOfMac(MacOf(n)));
    return out;
  }
  CameraTable table;
};

TEST_F(CameraTableTest, TheIndexFollowsDeletesAndSorts) {
  EXPECT_EQ(Positions(), (std::vector<int>{0, 1, 2, 3, 4}));
  table.DeleteRow(1);
  // Row 1 was camera 2, so its address must leave the index and cameras 3 to 5 must each move up
  // by one.
  EXPECT_EQ(Positions(), (std::vector<int>{0, -1, 1, 2, 3}));
  table.Sort([](const CameraRow& a, const CameraRow& b) {
    return a.packet.Get(fields::macAddr) > b.packet.Get(fields::macAddr);
  });
  EXPECT_EQ(Positions(), (std::vector<int>{3, -1, 2, 1, 0}));
  // Camera 2 is left out because it was deleted. Comparing addresses, not contents, shows that the
  // lookup by MAC leads to the row inside the table and not to a copy.
  for (std::uint8_t n : std::initializer_list<std::uint8_t>{1, 3, 4, 5}) {
    EXPECT_EQ(table.FindByMac(MacOf(n)), &table.Row(table.IndexOfMac(MacOf(n)))) << int(n);
  }
  table.DeleteAll();
  EXPECT_EQ(Positions(), (std::vector<int>{-1, -1, -1, -1, -1}));
}

TEST_F(CameraTableTest, AKeptOrderListsANewRowAtItsPlaceAndTheIndexFollows) {
  auto descending = [](const CameraRow& a, const CameraRow& b) {
    return a.packet.Get(fields::macAddr) > b.packet.Get(fields::macAddr);
  };
  table.DeleteRow(1);  // camera 2
  table.Sort(descending);
  // The rows already stand in this order as 5, 4, 3, 1, so camera 2 belongs at row 3 and pushes
  // camera 1 to row 4.
  table.KeepOrder(descending);
  // Taken after the sort, so that a difference later can come from the append alone.
  const std::uint64_t order = table.OrderVersion();
  EXPECT_EQ(table.AppendRow(MakeReply(2), MakeRowTexts(MakeReply(2), 4)), 3);
  EXPECT_EQ(Positions(), (std::vector<int>{4, 3, 2, 1, 0}));
  EXPECT_NE(table.OrderVersion(), order) << "rows after the new one moved";
  for (std::uint8_t n = 1; n <= 5; ++n) EXPECT_EQ(table.Row(table.IndexOfMac(MacOf(n))).packet, MakeReply(n)) << int(n);

  // An empty comparison ends the kept order. The same camera is removed from row 3 and listed
  // again, and now lands at 4, where the kept order had put it back at 3.
  table.KeepOrder({});  // the end again
  table.DeleteRow(3);
  EXPECT_EQ(table.AppendRow(MakeReply(2), MakeRowTexts(MakeReply(2), 4)), 4);
}

TEST_F(CameraTableTest, ARefreshedRowReportsOnlyTheCellsThatChanged) {
  RecordingTableObserver observer;
  table.SetObserver(&observer);
  CameraPacket newer = MakeReply(3);
  newer.Set(fields::runTime, 5);
  auto texts = MakeRowTexts(newer, 2);
  // The texts are made with the same number, 2, as in SetUp; another number would alter a second
  // cell and the report would no longer be the run time alone.
  table.ReplaceRow(2, newer, texts);
  EXPECT_EQ(observer.changed, (std::vector<std::pair<int, int>>{{2, COL_RUN_TIME}}));
  EXPECT_EQ(table.Row(2).packet, newer);
  EXPECT_EQ(table.Row(2).texts, texts);
  // The table outlives this local observer, so it is detached before the observer is destroyed.
  table.SetObserver(nullptr);
}

// The cameras (1..5) the table shows.
std::vector<int> ShownCameras(const CameraTable& table) {
  std::vector<int> shown;
  for (int row = 0; row < table.RowCount(); ++row) {
    if (table.Row(row).shown) shown.push_back(table.Row(row).packet.Get(fields::macAddr)[5]);
  }
  return shown;
}

TEST_F(CameraTableTest, TheFilterShowsRowsWithATextThatContainsItWhateverTheCase) {
  const struct {
    const char* filter;
    std::vector<int> shown;
  } cases[] = {
      {"", {1, 2, 3, 4, 5}},  {"00:1a:2b:00:00:03", {3}},  // the MAC column shows capitals
      {"10.0.0.4", {4}},      {"10.0.0.", {1, 2, 3, 4, 5}}, {"ADMIN", {1, 2, 3, 4, 5}},  // the user id
      {"no such camera", {}},
  };
  // One table goes through the filters in turn, so the cases also check that rows come back:
  // camera 3 alone, then camera 4 alone, then all five.
  for (const auto& c : cases) {
    table.SetFilter(c.filter);
    EXPECT_EQ(ShownCameras(table), c.shown) << c.filter;
    EXPECT_EQ(table.ShownCount(), static_cast<int>(c.shown.size())) << c.filter;
  }
}

TEST_F(CameraTableTest, TypingAndTakingBackKeysShowsWhatTheWholeTextWould) {
  // Each text after the one before, as keys are typed and taken back: a
  // longer text tests only the rows shown, a shorter one only those hidden.
  const struct {
    const char* filter;
    std::vector<int> shown;
  } steps[] = {
      {"0", {1, 2, 3, 4, 5}},
      {"00:00:0", {1, 2, 3, 4, 5}},
      {"00:00:03", {3}},
      {"00:00:0", {1, 2, 3, 4, 5}},
      {"00:00:05", {5}},
      {"0:05", {5}},
      {"0:0", {1, 2, 3, 4, 5}},
      {"10.0.0.2", {1, 2, 3, 4, 5}},  // every gateway is 10.0.0.254
      {"10.0.0.25", {1, 2, 3, 4, 5}},
      {"10.0.0.253", {}},
      {"10.0.0.3", {3}},
      {"10.0.0.35", {}},
      {"10.0.0.3", {3}},
      {"admin", {1, 2, 3, 4, 5}},
  };
  for (const auto& step : steps) {
    table.SetFilter(step.filter);
    EXPECT_EQ(ShownCameras(table), step.shown) << step.filter;
    EXPECT_EQ(table.ShownCount(), static_cast<int>(step.shown.size())) << step.filter;
  }
}

TEST_F(CameraTableTest, AHiddenRowLosesItsSelectionAndCannotBeSelected) {
  RecordingTableObserver observer;
  table.SetObserver(&observer);
  // All five rows are selected first, so the count of 1 after filtering shows that four selections
  // were dropped.
  for (int row = 0; row < table.RowCount(); ++row) table.SetSelected(row, true);
  table.SetFilter("10.0.0.3");  // not "10.0.0.2": every gateway is 10.0.0.254
  EXPECT_EQ(observer.filterChanges, 1);
  EXPECT_EQ(table.SelectedCount(), 1);
  EXPECT_TRUE(table.Row(2).selected);
  table.SetSelected(0, true);  // hidden
  EXPECT_EQ(table.SelectedCount(), 1);
  table.SetFilter("");
  EXPECT_EQ(table.SelectedCount(), 1);  // what was hidden comes back unselected
  table.SetObserver(nullptr);
}

TEST_F(CameraTableTest, ARowIsShownOrHiddenByItsNewTextsBeforeTheViewHearsOfThem) {
  // The observer gets the table as well, so it can look at a row's shown state at the moment it is
  // told of a change.
  RecordingTableObserver observer(&table);
  table.SetObserver(&observer);
  table.SetFilter("10.0.0.9");
  EXPECT_EQ(table.ShownCount(), 0);
  CameraPacket moved = MakeReply(3);
  moved.Set(fields::ipAddr, {10, 0, 0, 9});
  table.ReplaceRow(2, moved, MakeRowTexts(moved, 2));
  EXPECT_EQ(ShownCameras(table), (std::vector<int>{3}));
  EXPECT_EQ(table.ShownCount(), 1);
  ASSERT_FALSE(observer.shownWhenChanged.empty());
  EXPECT_TRUE(observer.shownWhenChanged.front());
  // Possible because row 2 is shown by now; the next replacement hides it again and must take this
  // selection with it.
  table.SetSelected(2, true);
  table.ReplaceRow(2, MakeReply(3), MakeRowTexts(MakeReply(3), 2));  // back at 10.0.0.3
  EXPECT_EQ(table.ShownCount(), 0);
  EXPECT_EQ(table.SelectedCount(), 0);
  table.SetFilter("10.0.0.");
  table.DeleteRow(0);
  // All five rows matched "10.0.0.", so deleting a shown row has to lower the count to 4.
  EXPECT_EQ(table.ShownCount(), 4);
  table.DeleteAll();
  EXPECT_EQ(table.ShownCount(), 0);
  table.SetObserver(nullptr);
}

}  // namespace
}  // namespace norvane::testing

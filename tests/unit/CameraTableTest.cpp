// The camera table's index by MAC address follows its rows through deletes and
// sorts, and a refreshed row tells the view only what changed.
#include <gtest/gtest.h>

#include <vector>

#include "CameraRecords.h"
#include "RecordingTableObserver.h"
#include "discovery/CameraTable.h"
#include "discovery/RowTexts.h"

namespace norvane::testing {
namespace {

MacBytes MacOf(std::uint8_t n) { return MakeReply(n).Get(fields::macAddr); }

class CameraTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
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
  EXPECT_EQ(Positions(), (std::vector<int>{0, -1, 1, 2, 3}));
  table.Sort([](const CameraRow& a, const CameraRow& b) {
    return a.packet.Get(fields::macAddr) > b.packet.Get(fields::macAddr);
  });
  EXPECT_EQ(Positions(), (std::vector<int>{3, -1, 2, 1, 0}));
  for (std::uint8_t n : std::initializer_list<std::uint8_t>{1, 3, 4, 5}) {
    EXPECT_EQ(table.FindByMac(MacOf(n)), &table.Row(table.IndexOfMac(MacOf(n)))) << int(n);
  }
  table.DeleteAll();
  EXPECT_EQ(Positions(), (std::vector<int>{-1, -1, -1, -1, -1}));
}

TEST_F(CameraTableTest, ARefreshedRowReportsOnlyTheCellsThatChanged) {
  RecordingTableObserver observer;
  table.SetObserver(&observer);
  CameraPacket newer = MakeReply(3);
  newer.Set(fields::runTime, 5);
  auto texts = MakeRowTexts(newer, 2);
  table.ReplaceRow(2, newer, texts);
  EXPECT_EQ(observer.changed, (std::vector<std::pair<int, int>>{{2, COL_RUN_TIME}}));
  EXPECT_EQ(table.Row(2).packet, newer);
  EXPECT_EQ(table.Row(2).texts, texts);
  table.SetObserver(nullptr);
}

}  // namespace
}  // namespace norvane::testing

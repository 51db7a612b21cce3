/*
 * Drives the discovery dialog as a user would, through its scan button and clicks on column
 * headers, and checks the row order and the column titles that result. List fills the table by a
 * scan and Order reads the camera numbers back from the last MAC byte, so a record edit that sets
 * the MAC has to keep the number there. A click on another column sorts ascending and a second
 * click on the same one reverses it. That choice stays in the dialog through later clicks and
 * scans, so each step depends on the ones before. The last test calls the text functions directly.
 */
#include <algorithm>

#include "DialogHarness.h"
#include "discovery/CameraText.h"
#include "discovery/RowSorting.h"

namespace norvane::testing {
namespace {

class ColumnSorting : public DialogHarness {
 protected:
  // Lists cameras 1..n; `edit` shapes each one's record.
  void List(int n, const std::function<void(int, CameraPacket&)>& edit) {
    // Starting a scan empties the table, which lets one test call List again for each of its
    // cases.
    dlg.OnCommandButton(IDC_START_SCAN);
    for (int i = 1; i <= n; ++i) {
      CameraPacket p = MakeReply(static_cast<std::uint8_t>(i));
      // Runs on a complete reply, so an edit sets just the fields it cares about, or replaces the
      // whole record as the rescan test does.
      edit(i, p);
      Reply(p);
    }
    loop.AdvanceBy(ms(16'000));
  }

  // The camera numbers (last MAC byte) in table order.
  std::vector<int> Order() const {
    std::vector<int> order;
    for (int i = 0; i < dlg.Table().RowCount(); ++i) order.push_back(dlg.Table().Row(i).packet.Get(fields::macAddr)[5]);
    return order;
  }
};

TEST_F(ColumnSorting, EachColumnOrdersByItsStoredValue) {
  // The length of the ascending list is also the number of cameras listed, so it must match the
  // values each edit provides.
  const struct {
    const char* name;
    int column;
    std::function<void(int, CameraPacket&)> edit;
    std::vector<int> ascending;
  } cases[] = {
      {"IP addresses by octets",
       COL_IP,
       [](int i, CameraPacket& p) {
         const Ipv4Octets ips[] = {{10, 0, 0, 10}, {10, 0, 0, 9}, {9, 1, 1, 1}, {10, 0, 0, 1}};
         p.Set(fields::ipAddr, ips[i - 1]);
       },
       {3, 4, 2, 1}},
      {"firmware as text",
       COL_FW_VERSION,
       [](int i, CameraPacket& p) {
         // "10" comes before "9" because the first characters decide. The byte E0 must count as
         // 224; taken as a signed char it would be negative and sort first.
         p.Set(fields::fwVersion, i == 1 ? "9" : i == 2 ? "10" : "\xE0");
       },
       {2, 1, 3}},
      {"run time as its text",
       COL_RUN_TIME,
       [](int i, CameraPacket& p) {
         // Zero has a text of its own without "Day", and a space sorts before a digit, so five
         // hours come before no run time at all.
         const std::uint32_t seconds[] = {2 * 86400, 10 * 86400, 86400, 0, 5 * 3600};
         p.Set(fields::runTime, seconds[i - 1]);
       },
       {5, 4, 3, 2, 1}},  // "0 Day ( 05..." < "0000:00:00" < "1 Day" < "10 Day" < "2 Day"
      {"MAC bytes",
       COL_MAC,
       [](int i, CameraPacket& p) {
         // The first byte falls as the camera number rises, which reverses the order, while the
         // last byte keeps the number for Order.
         p.Set(fields::macAddr, {std::uint8_t(0xFF - i), 0, 0, 0, 0, std::uint8_t(i)});
       },
       {3, 2, 1}},
      {"HTTP port as a number",
       COL_HTTP_PORT,
       [](int i, CameraPacket& p) {
         // As text the order would be 443, 80, 8080; as numbers 80 comes first.
         p.Set(fields::httpPort, i == 1 ? 8080 : i == 2 ? 80 : 443);
       },
       {2, 3, 1}},
      {"gateway",
       COL_GATEWAY,
       [](int i, CameraPacket& p) {
         p.Set(fields::gateway, {192, 168, std::uint8_t(3 - i), 1});
       },
       {3, 2, 1}},
      {"user id as text",
       COL_USER_ID,
       [](int i, CameraPacket& p) {
         // Capitals sort before small letters, so "Zed" comes before "amy".
         p.Set(fields::userId, i == 1 ? "zed" : i == 2 ? "Zed" : "amy");
       },
       {2, 3, 1}},
  };
  for (const auto& c : cases) {
    List(static_cast<int>(c.ascending.size()), c.edit);
    dlg.OnColumnClick(COL_NUMBER);  // another column first: the next click sorts ascending
    dlg.OnColumnClick(c.column);
    EXPECT_EQ(Order(), c.ascending) << c.name << " ascending";
    dlg.OnColumnClick(c.column);
    // An exact reversal holds because no two cameras in a case share a value; rows that tie would
    // keep their order in both directions.
    EXPECT_EQ(Order(), std::vector<int>(c.ascending.rbegin(), c.ascending.rend())) << c.name << " descending";
  }
}

TEST_F(ColumnSorting, TitleMarksTheSortedColumnAndItsDirection) {
  List(2, [](int, CameraPacket&) {});
  dlg.OnColumnClick(COL_IP);
  EXPECT_EQ(view.columnTitles[COL_IP], "+ IP Address");
  EXPECT_EQ(view.columnTitles[COL_MAC], "MAC Address");
  dlg.OnColumnClick(COL_IP);
  EXPECT_EQ(view.columnTitles[COL_IP], "- IP Address");

  dlg.OnColumnClick(COL_GATEWAY);  // another column always starts ascending
  EXPECT_TRUE(dlg.Sorting().Ascending());
  EXPECT_EQ(view.columnTitles[COL_GATEWAY], "+ Gateway");
  EXPECT_EQ(view.columnTitles[COL_IP], "IP Address");

  dlg.OnColumnClick(COL_NUMBER);  // "No." is never relabelled, so every marker goes
  for (int i = 1; i < kColumnCount; ++i) {
    // Searching backwards from position 0 can match at the very start only, so this asks whether
    // the title begins with the marker. The last sort was ascending, so "+ " is the marker to look
    // for.
    EXPECT_EQ(view.columnTitles[i].rfind("+ ", 0), std::string::npos) << i;
  }
  // Asked with count because indexing would itself create the missing title.
  EXPECT_EQ(view.columnTitles.count(COL_NUMBER), 0u);
}

TEST_F(ColumnSorting, UpdateColumnIsIgnoredAndUnorderedColumnsKeepTheOrder) {
  // Addresses fall from .9 to .7, so the sorted order differs from the order of arrival. DHCP is
  // set for the middle camera alone, so a real comparison of that column would move a row.
  List(3, [](int i, CameraPacket& p) {
    p.Set(fields::ipAddr, {10, 0, 0, std::uint8_t(10 - i)});
    p.SetFlag(FLAG_DHCP, i == 2);
  });
  dlg.OnColumnClick(COL_IP);
  const std::vector<int> sorted = Order();
  ASSERT_EQ(sorted, (std::vector<int>{3, 2, 1}));

  dlg.OnColumnClick(COL_UPDATE);
  EXPECT_EQ(Order(), sorted);
  EXPECT_EQ(dlg.Sorting().SortColumn(), COL_IP);
  EXPECT_EQ(view.columnTitles[COL_IP], "+ IP Address");
  EXPECT_EQ(view.columnTitles[COL_UPDATE], "UPDATE");

  // Unlike the update column, these do become the sort column, and a stable sort of equal rows
  // leaves them where they were.
  for (int column : {COL_DHCP, COL_AUTO, COL_NUMBER}) {
    dlg.OnColumnClick(column);
    EXPECT_EQ(Order(), sorted) << "column " << column << " compares every pair equal";
    EXPECT_EQ(dlg.Sorting().SortColumn(), column);
  }
  // The loop ended on this column, so this is its second click in a row.
  dlg.OnColumnClick(COL_NUMBER);
  EXPECT_FALSE(dlg.Sorting().Ascending()) << "a second click flips the direction";
}

TEST_F(ColumnSorting, RowsKeepTheirNumberTextAndSelectionWhenSorted) {
  // Sorting by these addresses takes the first camera from row 0 to row 2, and its number and
  // selection must go with it.
  List(3, [](int i, CameraPacket& p) { p.Set(fields::ipAddr, {10, 0, 0, std::uint8_t(10 - i)}); });
  dlg.Table().SetSelected(0, true);
  dlg.OnColumnClick(COL_IP);
  EXPECT_EQ(dlg.Table().Row(2).texts[COL_NUMBER], "1");
  EXPECT_TRUE(dlg.Table().Row(2).selected);
  EXPECT_FALSE(dlg.Table().Row(0).selected);
}

TEST_F(ColumnSorting, ASortedTableStaysSortedThroughARescanAndItsMarkerStays) {
  // Cameras 2 and 4 share 20 seconds, to show how a tie is settled. All the times are below one
  // day, so their texts sort as the numbers do.
  const std::uint32_t runTimes[] = {500, 20, 9000, 20, 70, 3};  // camera n's, from n = 1
  auto record = [&](int n) {
    CameraPacket p = MakeReply(static_cast<std::uint8_t>(n));
    p.Set(fields::runTime, runTimes[n - 1]);
    return p;
  };
  List(6, [&](int n, CameraPacket& p) { p = record(n); });
  dlg.OnColumnClick(COL_RUN_TIME);
  dlg.OnColumnClick(COL_RUN_TIME);
  ASSERT_EQ(view.columnTitles[COL_RUN_TIME], "- Run Time");
  auto sortedByRunTime = [this] {
    for (int i = 1; i < dlg.Table().RowCount(); ++i) {
      // The last argument asks for descending order, and a result of 0 passes, so neighbours with
      // equal run times count as sorted.
      if (CompareRows(dlg.Table().Row(i - 1).packet, dlg.Table().Row(i).packet, COL_RUN_TIME, false) > 0) return false;
    }
    return true;
  };
  ASSERT_TRUE(sortedByRunTime());

  // A new scan empties the table; the cameras answer in another order, and
  // every one lands at its place as it arrives.
  dlg.OnCommandButton(IDC_START_SCAN);
  // Camera 4 answers before camera 2, so it must stay ahead of it among the equal run times,
  // although its number is higher.
  const int arrival[] = {6, 4, 1, 3, 5, 2};
  for (int n : arrival) {
    Reply(record(n));
    EXPECT_TRUE(sortedByRunTime()) << "after camera " << n;
  }
  loop.AdvanceBy(ms(16'000));
  EXPECT_EQ(Order(), (std::vector<int>{3, 1, 5, 4, 2, 6})) << "equal run times in the order they came";
  EXPECT_EQ(view.columnTitles[COL_RUN_TIME], "- Run Time");
  // Camera 6 answered first but has the shortest run time, so number 1 ends up in the last row.
  EXPECT_EQ(dlg.Table().Row(5).texts[COL_NUMBER], "1") << "numbered in the order of arrival";
  for (int n : arrival) {
    // Rows are looked up by MAC and source together. Row 0's source serves for every camera, which
    // works as long as all replies come from one source.
    const int row = dlg.Table().IndexOf(MakeReply(static_cast<std::uint8_t>(n)).Get(fields::macAddr),
                                        dlg.Table().Row(0).origin.source);
    ASSERT_GE(row, 0) << n;
    EXPECT_EQ(dlg.Table().Row(row).packet.Get(fields::macAddr)[5], n) << "the index finds each camera's row";
  }
}

// The whole-table sort compares keys made once per row; it must give exactly
// the stable order of comparing the records themselves, whatever came before.
TEST_F(ColumnSorting, EveryColumnBothWaysGivesTheStableOrderOfComparingTheRecords) {
  // A small generator with a fixed start makes the same sequence of numbers on each run. Its
  // arithmetic is unsigned, so overflow wraps, and the result is taken from the upper bits, as the
  // low ones repeat quickly.
  std::uint32_t seed = 12345;
  auto next = [&seed](std::uint32_t range) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % range;
  };
  List(60, [&](int, CameraPacket& p) {
    // Few distinct values per column, so that ties and their order matter.
    p.Set(fields::ipAddr, {10, std::uint8_t(next(3)), 0, std::uint8_t(next(4) * 100)});
    p.Set(fields::gateway, {std::uint8_t(next(3) * 100), 0, 0, 1});
    p.Set(fields::netMask, {255, 255, std::uint8_t(next(2) * 255), 0});
    p.Set(fields::dns1, {std::uint8_t(next(3)), 0, 0, 0});
    p.Set(fields::dns2, {0, 0, 0, std::uint8_t(next(300))});
    // 0x90000000 is beyond the signed 32-bit range, so a comparison of signed numbers would
    // wrongly put it first.
    p.Set(fields::httpPort, next(3) == 0 ? 0x90000000u : next(3) * 8000u);
    p.Set(fields::rtspPort, next(4) * 554u);
    // Mixes zero, which has its own text, with 9 and 18 days, where the text order is the reverse
    // of the numeric one: "18 Day" comes before "9 Day".
    p.Set(fields::runTime, next(4) == 0 ? 0 : next(3) * 9 * 86400u + next(2) * 3600u);
    p.Set(fields::fwVersion, next(3) == 0 ? "10" : next(2) == 0 ? "9" : "\xE0");
    p.Set(fields::userId, next(2) == 0 ? "admin" : "Admin");
  });
  const int columns[] = {COL_FW_VERSION, COL_MAC,       COL_IP,        COL_GATEWAY,  COL_NET_MASK, COL_DNS1,
                         COL_DNS2,       COL_HTTP_PORT, COL_RTSP_PORT, COL_RUN_TIME, COL_USER_ID};
  for (int column : columns) {
    for (bool ascending : {true, false}) {
      std::vector<const CameraRow*> expected;
      // Collected before any click, because ties must keep the order that the previous sort left.
      for (int i = 0; i < dlg.Table().RowCount(); ++i) expected.push_back(&dlg.Table().Row(i));
      std::stable_sort(expected.begin(), expected.end(), [&](const CameraRow* a, const CameraRow* b) {
        return CompareRows(a->packet, b->packet, column, ascending) < 0;
      });
      std::vector<int> expectedOrder;
      // The camera numbers are copied out now, since the pointers lead into the table and the
      // clicks below rearrange its rows.
      for (const CameraRow* row : expected) expectedOrder.push_back(row->packet.Get(fields::macAddr)[5]);
      // Choosing a column sorts it ascending, so the second click is needed just for the
      // descending pass, which starts with the column already chosen.
      if (dlg.Sorting().SortColumn() != column) dlg.OnColumnClick(column);
      if (dlg.Sorting().Ascending() != ascending) dlg.OnColumnClick(column);
      ASSERT_EQ(dlg.Sorting().Ascending(), ascending);
      EXPECT_EQ(Order(), expectedOrder) << "column " << column << (ascending ? " ascending" : " descending");
    }
  }
}

TEST(CompareIpText, SameAsComparingTheOctetsInOrder) {
  EXPECT_LT(CompareIpText({10, 0, 0, 9}, {10, 0, 0, 10}), 0);
  EXPECT_LT(CompareIpText({9, 1, 1, 1}, {10, 0, 0, 1}), 0);
  // The first octet decides, however large the later ones are.
  EXPECT_GT(CompareIpText({255, 0, 0, 0}, {254, 255, 255, 255}), 0);
  EXPECT_EQ(CompareIpText({1, 2, 3, 4}, {1, 2, 3, 4}), 0);
  // The sorting text for zero, unlike the "0 Day ( 00:00:00 )" that FormatRunTimeText gives for
  // display.
  EXPECT_EQ(FormatRunTime(0), "0000:00:00");
}

}  // namespace
}  // namespace norvane::testing

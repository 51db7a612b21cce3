// What the window marks after a whole scan: the cameras new to the inventory,
// those the scan before saw on a searched interface and this one did not, and
// the fields that read otherwise than when a camera was last seen; and the
// keeper that compares and writes on its own thread.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>

#include "TemporaryFolder.h"
#include "inventory/InventoryKeeper.h"
#include "inventory/ScanMarks.h"
#include "inventory/ScanWriter.h"
#include "net/PollEventLoop.h"

namespace norvane::testing {
namespace {

// `source` goes in twice, as the address the camera answered from and as its "ip" value, so a
// camera built with another source differs in both. Two calls that differ in `firmware` alone give
// the same camera with one changed field.
SeenCamera Camera(const std::string& mac, const std::string& source, const std::string& firmware = "2.0.1",
                  const std::string& interface = "eth0") {
  return {mac, source, interface, {{"ip", source}, {"firmware", firmware}, {"dhcp", "false"}}};
}

using Identity = ScanMarks::Identity;

// GoogleTest builds a new fixture for each test, and MarksAfter a new inventory file for each
// call, so the cases of a table never see each other's scans.
class ScanMarksTest : public ::testing::Test {
 protected:
  // The marks of a scan of `now` (searched on `interfaces`) written, a part
  // at a time, to a new inventory whose scans before saw `before`, one scan each.
  ScanMarks MarksAfter(const std::vector<std::vector<SeenCamera>>& before, const std::vector<SeenCamera>& now,
                       const std::vector<std::string>& interfaces) {
    const std::string path = folder + "/inventory-" + std::to_string(++files) + ".sqlite";
    Result<Inventory> inventory = Inventory::Open(path);
    EXPECT_TRUE(inventory) << inventory.GetError().Message();
    // EXPECT records the failure and the function still returns, with empty marks; ASSERT cannot
    // be used here, as it needs a function returning void.
    if (!inventory) return {};
    // `at += 100` takes effect before the call gets its value, so the times rise strictly: two
    // earlier scans are recorded at 200 and 300, and the scan under test begins at 400.
    InventoryTime at = 100;
    for (const std::vector<SeenCamera>& scan : before) EXPECT_TRUE(inventory->RecordScan(scan, at += 100, 15000));
    Result<std::unique_ptr<ScanWriter>> writer = ScanWriter::Begin(*inventory, at + 100, 15000, interfaces);
    EXPECT_TRUE(writer) << writer.GetError().Message();
    if (!writer) return {};
    for (const SeenCamera& camera : now) EXPECT_TRUE((*writer)->Add({camera}));
    Result<ScanWriter::Written> written = (*writer)->End();
    EXPECT_TRUE(written) << written.GetError().Message();
    return written ? written->marks : ScanMarks{};
  }

  TemporaryFolder temporary{"marks"};
  // Refers into `temporary` and must stay declared after it, since members are initialised in the
  // order of their declaration.
  const std::string& folder = temporary.Path();
  int files = 0;
};

TEST_F(ScanMarksTest, MarksNewGoneAndChangedCameras) {
  const SeenCamera a = Camera("02:4E:56:00:00:01", "10.0.0.1");
  const SeenCamera b = Camera("02:4E:56:00:00:02", "10.0.0.2");
  const SeenCamera c = Camera("02:4E:56:00:00:03", "10.0.0.3");
  // The one camera not on eth0: it may count as gone when wlan0 was searched, and must not
  // otherwise.
  const SeenCamera onWlan = Camera("02:4E:56:00:00:04", "10.9.0.4", "2.0.1", "wlan0");
  // c was seen once, long ago, and not by the latest scan; a, b and onWlan by it.
  const std::vector<std::vector<SeenCamera>> before = {{c}, {a, b, onWlan}};
  // `added` is a set, so its order is free; `gone` and `changed` are compared as vectors and must
  // also come in the order listed here.
  struct Case {
    const char* name;
    std::vector<SeenCamera> now;
    std::vector<std::string> interfaces;
    std::set<Identity> added;
    std::vector<std::string> gone;                             // MAC addresses
    std::vector<std::pair<std::string, std::string>> changed;  // MAC address, field
    const char* summary;
  };
  const Case cases[] = {
      {"the same cameras: nothing", {a, b}, {"eth0"}, {}, {}, {}, ""},
      {"a silent camera is gone", {a}, {"eth0"}, {}, {b.mac}, {}, "1 gone"},
      {"a silent camera of an interface not searched is not gone", {a, b}, {"eth0"}, {}, {}, {}, ""},
      {"every interface searched", {a, b}, {"eth0", "wlan0"}, {}, {onWlan.mac}, {}, "1 gone"},
      {"searched interfaces unknown: those the cameras answered on", {a}, {}, {}, {b.mac}, {}, "1 gone"},
      {"a camera seen before, not by the latest scan, is neither new nor gone", {a, b, c}, {"eth0"}, {}, {}, {}, ""},
      {"a new MAC address is new",
       {a, b, Camera("02:4E:56:00:00:09", "10.0.0.9")},
       {"eth0"},
       {{"02:4E:56:00:00:09", "10.0.0.9"}},
       {},
       {},
       "1 new"},
      {"a camera at another address is new there and gone from the old one",
       {a, Camera(b.mac, "10.0.0.22")},
       {"eth0"},
       {{b.mac, "10.0.0.22"}},
       {b.mac},
       {},
       "1 new, 1 gone"},
      {"a changed field is marked, against the values when last seen",
       {Camera(a.mac, a.source, "2.1.0"), b, Camera(c.mac, c.source, "3.0.0")},
       {"eth0"},
       {},
       {},
       {{a.mac, "firmware"}, {c.mac, "firmware"}},
       "2 changed"},
      {"a field the camera did not report before is no change",
       {[&] {
          // Works on a copy, as `a` is const and other cases use it too. The earlier scans hold no
          // "user_id" for a, so there is no old value to differ from.
          SeenCamera more = a;
          more.values["user_id"] = "7";
          return more;
        }(),
        b},
       {"eth0"},
       {},
       {},
       {},
       ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const ScanMarks marks = MarksAfter(before, test.now, test.interfaces);
    EXPECT_EQ(marks.added, test.added);
    std::vector<std::string> gone;
    for (const InventoryCamera& camera : marks.gone) gone.push_back(camera.mac);
    EXPECT_EQ(gone, test.gone);
    std::vector<std::pair<std::string, std::string>> changed;
    for (const auto& [camera, change] : marks.changed) changed.emplace_back(camera.first, change.field);
    EXPECT_EQ(changed, test.changed);
    EXPECT_EQ(marks.Summary(), test.summary);
  }
}

// The keeper is a local of each test, so it is destroyed before these members are, and its
// callbacks find `loop` and `error` alive.
class InventoryKeeperTest : public ::testing::Test {
 protected:
  // Records `cameras` through `keeper` and waits for its marks on the loop's thread.
  std::optional<ScanMarks> Record(InventoryKeeper& keeper, std::vector<SeenCamera> cameras, InventoryTime at) {
    std::optional<ScanMarks> marks;
    // Record runs the loop on the thread that called it, so a result delivered straight from the
    // keeper's worker would show another id.
    const std::thread::id loopThread = std::this_thread::get_id();
    keeper.RecordScan(std::move(cameras), {"eth0"}, at, 15000, [&](const Result<ScanMarks>& result) {
      EXPECT_EQ(std::this_thread::get_id(), loopThread);
      if (result) marks = *result;
    });
    // Ends on the marks or on the keeper's error handler, whichever comes first; once an error is
    // reported, Record returns nullopt without waiting out the 20 seconds.
    loop.RunUntil([&] { return marks.has_value() || error.has_value(); }, std::chrono::seconds(20));
    return marks;
  }

  PollEventLoop loop;
  TemporaryFolder temporary{"keeper"};
  const std::string path = temporary.Path() + "/inventory.sqlite";
  std::optional<Error> error;
};

TEST_F(InventoryKeeperTest, ComparesEachScanWithTheOneBeforeAndWritesIt) {
  InventoryKeeper keeper(loop, path, [this](const Error& e) { error = e; });
  const SeenCamera a = Camera("02:4E:56:00:00:01", "10.0.0.1");
  const SeenCamera b = Camera("02:4E:56:00:00:02", "10.0.0.2");
  std::optional<ScanMarks> first = Record(keeper, {a, b}, 1000);
  ASSERT_TRUE(first) << (error ? error->Message() : "no marks");
  EXPECT_EQ(first->Summary(), "2 new");

  std::optional<ScanMarks> second = Record(keeper, {Camera(a.mac, a.source, "2.1.0")}, 2000);
  ASSERT_TRUE(second) << (error ? error->Message() : "no marks");
  EXPECT_EQ(second->Summary(), "1 gone, 1 changed");
  ASSERT_EQ(second->gone.size(), 1u);
  EXPECT_EQ(second->gone[0].mac, b.mac);
  // The time of the scan that last saw b, not of the one at 2000 that missed it.
  EXPECT_EQ(second->gone[0].lastSeen, 1000);
  EXPECT_EQ(second->gone[0].values.at("firmware"), "2.0.1");
  ASSERT_EQ(second->changed.size(), 1u);
  EXPECT_EQ(second->changed[0].second.before, "2.0.1");
  EXPECT_FALSE(error);
}

TEST_F(InventoryKeeperTest, AScanHandedOverInPartsIsWrittenWholeAndOneAbandonedNotAtAll) {
  InventoryKeeper keeper(loop, path, [this](const Error& e) { error = e; });
  const SeenCamera a = Camera("02:4E:56:00:00:01", "10.0.0.1");
  const SeenCamera b = Camera("02:4E:56:00:00:02", "10.0.0.2");
  // A scan the window gave up on halfway (another scan began).
  keeper.BeginScan({"eth0"}, 1000, 15000);
  // The same camera a comes again in the scan at 2000: had this part been kept, a would be known
  // by then and the summary would read "1 new".
  keeper.AddCameras({a});
  keeper.AbandonScan();
  std::optional<ScanMarks> marks;
  keeper.BeginScan({"eth0"}, 2000, 15000);
  keeper.AddCameras({a});
  keeper.AddCameras({b});
  keeper.EndScan([&](const Result<ScanMarks>& result) {
    if (result) marks = *result;
  });
  loop.RunUntil([&] { return marks.has_value() || error.has_value(); }, std::chrono::seconds(20));
  ASSERT_TRUE(marks) << (error ? error->Message() : "no marks");
  EXPECT_EQ(marks->Summary(), "2 new");  // the abandoned scan left nothing behind

  // Reads the file through an inventory of its own, so that what was written is checked and not
  // just what the keeper reported.
  Result<Inventory> inventory = Inventory::Open(path);
  ASSERT_TRUE(inventory);
  const Result<std::vector<InventoryCamera>> latest = inventory->LatestScan();
  ASSERT_TRUE(latest);
  EXPECT_EQ(latest->size(), 2u);
  EXPECT_FALSE(inventory->DiffLatest());  // one scan only
}

TEST_F(InventoryKeeperTest, AFileThatCannotBeUsedIsToldOnceAndLeftAlone) {
  const std::string junk = "not an inventory, and no SQLite file either\n";
  // The unnamed stream closes at the end of this statement, so the text is in the file before the
  // keeper opens it.
  std::ofstream(path) << junk;
  int told = 0;
  {
    InventoryKeeper keeper(loop, path, [&](const Error& e) {
      ++told;
      error = e;
    });
    EXPECT_FALSE(Record(keeper, {Camera("02:4E:56:00:00:01", "10.0.0.1")}, 1000));
    ASSERT_TRUE(error);
    EXPECT_NE(error->Message().find(path), std::string::npos) << error->Message();
    // A second scan is not written either, and not told again.
    keeper.RecordScan({Camera("02:4E:56:00:00:01", "10.0.0.1")}, {"eth0"}, 2000, 15000,
                      [](const Result<ScanMarks>&) { ADD_FAILURE() << "a scan was written"; });
  }  // joins the worker
  // Lets the loop deliver whatever the worker posted before it ended; a second report of the error
  // would arrive here and raise `told` to 2.
  loop.RunFor(std::chrono::milliseconds(50));
  EXPECT_EQ(told, 1);
  std::ifstream in(path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), junk);
}

}  // namespace
}  // namespace norvane::testing

// The inventory file: what two scans tell apart (new, gone, moved, changed),
// the history of a camera, and a file that cannot be used left exactly as it
// was, also when its writer is killed in the middle of a scan; two first
// scans at once on a new file both written.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "TemporaryFolder.h"
#include "inventory/Inventory.h"
#include "inventory/InventoryRecords.h"
#include "inventory/SqliteDatabase.h"

namespace norvane::testing {
namespace {

// `n` must be a single digit, as it fills the last place of the MAC. The source is also stored as
// the "ip" value, so a camera that moves differs in that value too. `firmware` is the one value a
// test can vary on its own.
SeenCamera Camera(int n, const std::string& source, const std::string& firmware = "2.0.1") {
  return {"02:4E:56:00:00:0" + std::to_string(n),
          source,
          "eth0",
          {{"ip", source}, {"firmware", firmware}, {"dhcp", "false"}, {"flags", ""}}};
}

// Binary mode keeps the bytes as they are, which the comparisons of a file before and after need.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A file as the first version wrote it: a row per camera and scan. Camera 1
// in scans 1 to 3, camera 2 in scans 1 and 3 (away in scan 2).
constexpr const char* kFirstSchemaFile =
    "CREATE TABLE cameras(id INTEGER PRIMARY KEY, mac TEXT NOT NULL, source TEXT NOT NULL, interface TEXT NOT "
    "NULL, first_seen INTEGER NOT NULL, last_seen INTEGER NOT NULL, UNIQUE(mac, source));"
    "CREATE TABLE camera_values(camera_id INTEGER NOT NULL, field TEXT NOT NULL, value TEXT NOT NULL, PRIMARY "
    "KEY(camera_id, field)) WITHOUT ROWID;"
    "CREATE TABLE scans(id INTEGER PRIMARY KEY, at INTEGER NOT NULL, cameras INTEGER NOT NULL, duration_ms "
    "INTEGER NOT NULL);"
    "CREATE TABLE sightings(scan_id INTEGER NOT NULL, camera_id INTEGER NOT NULL, PRIMARY KEY(scan_id, "
    "camera_id)) WITHOUT ROWID;"
    "CREATE INDEX sightings_by_camera ON sightings(camera_id);"
    "CREATE TABLE changes(id INTEGER PRIMARY KEY, camera_id INTEGER NOT NULL, scan_id INTEGER NOT NULL, at "
    "INTEGER NOT NULL, field TEXT NOT NULL, before TEXT NOT NULL, after TEXT NOT NULL);"
    "CREATE TABLE commands(id INTEGER PRIMARY KEY, at INTEGER NOT NULL, mac TEXT NOT NULL, command TEXT NOT "
    "NULL, detail TEXT NOT NULL, outcome TEXT NOT NULL, reason TEXT NOT NULL);"
    "INSERT INTO cameras VALUES(1, '02:4E:56:00:00:01', '10.0.0.1', 'eth0', 100, 300),"
    " (2, '02:4E:56:00:00:02', '10.0.0.2', 'eth0', 100, 300);"
    "INSERT INTO scans VALUES(1, 100, 2, 1), (2, 200, 1, 1), (3, 300, 2, 1);"
    "INSERT INTO sightings VALUES(1, 1), (1, 2), (2, 1), (3, 1), (3, 2);"
    "PRAGMA user_version = 1;";

class InventoryTest : public ::testing::Test {
 protected:
  TemporaryFolder temporary{"inventory"};
  const std::string folder = temporary.Path();
  const std::string path = folder + "/memory/inventory.sqlite";
};

TEST_F(InventoryTest, TwoScansTellNewGoneMovedAndChangedCameras) {
  Result<Inventory> inventory = Inventory::Open(path);
  ASSERT_TRUE(inventory) << inventory.GetError().Message();
  ASSERT_TRUE(inventory->RecordScan(
      {Camera(1, "10.0.0.1"), Camera(2, "10.0.0.2"), Camera(3, "10.0.0.3"), Camera(4, "10.0.0.4")}, 1000, 15000));
  // Camera 2 stopped, 3 moved, 4 took new firmware, 5 is new.
  ASSERT_TRUE(inventory->RecordScan(
      {Camera(1, "10.0.0.1"), Camera(3, "10.0.0.33"), Camera(4, "10.0.0.4", "2.1.0"), Camera(5, "10.0.0.5")}, 2000,
      15000));

  // Without an argument, the latest scan is compared with the one just before it.
  const Result<ScanDiff> diff = inventory->DiffLatest();
  ASSERT_TRUE(diff) << diff.GetError().Message();
  EXPECT_EQ(diff->from, 1000);
  EXPECT_EQ(diff->to, 2000);
  ASSERT_EQ(diff->added.size(), 1u);
  EXPECT_EQ(diff->added[0].mac, "02:4E:56:00:00:05");
  ASSERT_EQ(diff->gone.size(), 1u);
  EXPECT_EQ(diff->gone[0].mac, "02:4E:56:00:00:02");
  EXPECT_EQ(diff->gone[0].lastSeen, 1000);
  // Camera 3 has the same MAC at a new source, so it counts as moved. It must not appear as one
  // camera gone and another added, which is why those lists hold one entry each.
  ASSERT_EQ(diff->moved.size(), 1u);
  EXPECT_EQ(diff->moved[0].before, std::vector<std::string>{"10.0.0.3"});
  EXPECT_EQ(diff->moved[0].after, std::vector<std::string>{"10.0.0.33"});
  // Camera 3's "ip" value changed as well, but that is already told by the move; only the firmware
  // is listed here.
  ASSERT_EQ(diff->changed.size(), 1u);
  EXPECT_EQ(diff->changed[0].mac, "02:4E:56:00:00:04");
  EXPECT_EQ(diff->changed[0].field, "firmware");
  EXPECT_EQ(diff->changed[0].before, "2.0.1");
  EXPECT_EQ(diff->changed[0].after, "2.1.0");

  // A third scan like the second: nothing differs from it.
  ASSERT_TRUE(inventory->RecordScan(
      {Camera(1, "10.0.0.1"), Camera(3, "10.0.0.33"), Camera(4, "10.0.0.4", "2.1.0"), Camera(5, "10.0.0.5")}, 3000,
      15000));
  EXPECT_TRUE(inventory->DiffLatest()->Empty());
  // Since the first scan: everything above again.
  const Result<ScanDiff> sinceFirst = inventory->DiffLatest(1500);
  // 1500 lies between two scans, and the latest one not after it, at 1000, becomes the base. A
  // time equal to a scan's picks that scan, as DiffLatest(100) does in the next test.
  ASSERT_TRUE(sinceFirst);
  EXPECT_EQ(sinceFirst->from, 1000);
  EXPECT_EQ(sinceFirst->changed.size(), 1u);
  EXPECT_EQ(sinceFirst->added.size(), 1u);

  const Result<std::vector<InventoryCamera>> everyone = inventory->Cameras();
  ASSERT_TRUE(everyone);
  EXPECT_EQ(everyone->size(), 6u);  // camera 3 at both of its addresses
  // The first entry is camera 1, seen in all three scans: its first time stays and its last time
  // moves on.
  EXPECT_EQ(everyone->front().firstSeen, 1000);
  EXPECT_EQ(everyone->front().lastSeen, 3000);

  const Result<std::vector<CameraChange>> history = inventory->Changes("02:4E:56:00:00:04");
  ASSERT_TRUE(history);
  // The third scan reported the same firmware as the second, so it added no change.
  ASSERT_EQ(history->size(), 1u);
  EXPECT_EQ((*history)[0].at, 2000);
  ASSERT_TRUE(inventory->RecordCommand({2500, "02:4E:56:00:00:04", "update", "fw.bin", "updated", ""}));
  EXPECT_EQ(inventory->Commands("02:4E:56:00:00:04")->at(0).outcome, "updated");

  // Cameras not seen since the second scan are forgotten, with their history.
  EXPECT_EQ(*inventory->PruneBefore(2000), 2);  // camera 2, and camera 3 at its old address
  EXPECT_EQ(inventory->Cameras()->size(), 4u);
}

TEST_F(InventoryTest, AFileOfTheFirstSchemaIsBroughtUpToDateWithItsScans) {
  std::filesystem::create_directories(folder + "/memory");
  {
    Result<SqliteDatabase> db = SqliteDatabase::Open(path, true, 100);
    ASSERT_TRUE(db->Exec(kFirstSchemaFile));
  }
  Result<Inventory> inventory = Inventory::Open(path);
  ASSERT_TRUE(inventory) << inventory.GetError().Message();
  EXPECT_EQ(inventory->LatestScan()->size(), 2u);
  const Result<ScanDiff> back = inventory->DiffLatest();  // scan 3 against scan 2: camera 2 came back
  ASSERT_TRUE(back) << back.GetError().Message();
  ASSERT_EQ(back->added.size(), 1u);
  EXPECT_EQ(back->added[0].mac, "02:4E:56:00:00:02");
  const Result<ScanDiff> away = inventory->DiffLatest(100);  // against scan 1: the same two cameras
  ASSERT_TRUE(away);
  EXPECT_TRUE(away->Empty());
  // Scans go on from there: camera 2 stays, camera 1 leaves.
  ASSERT_TRUE(inventory->RecordScan({Camera(2, "10.0.0.2")}, 400, 1));
  const Result<ScanDiff> left = inventory->DiffLatest();
  ASSERT_TRUE(left);
  ASSERT_EQ(left->gone.size(), 1u);
  EXPECT_EQ(left->gone[0].mac, "02:4E:56:00:00:01");
  EXPECT_TRUE(left->added.empty());
}

TEST_F(InventoryTest, AFileThatCannotBeUsedIsRefusedAndLeftAsItWas) {
  std::filesystem::create_directories(folder + "/memory");
  const struct {
    const char* name;
    // `make` writes the unusable file at `path`, and `says` is the part of the message that tells
    // this reason from the others.
    std::function<void()> make;
    const char* says;
  } cases[] = {
      {"not a database", [&] { std::ofstream(path) << std::string(4096, 'x'); }, "not a database"},
      {"a newer schema",
       [&] {
         Result<SqliteDatabase> db = SqliteDatabase::Open(path, true, 100);
         ASSERT_TRUE(db->Exec("CREATE TABLE cameras(id); PRAGMA user_version = 99"));
       },
       "written by a newer Norvane (schema 99"},
      {"another program's database",
       [&] {
         Result<SqliteDatabase> db = SqliteDatabase::Open(path, true, 100);
         // SQLite leaves `user_version` at 0 unless it is set, so the unfamiliar table is what
         // gives this file away.
         ASSERT_TRUE(db->Exec("CREATE TABLE recipes(name TEXT)"));
       },
       "another program's database"},
      {"damaged",
       [&] {
         {
           // The inner block closes the database before the file is overwritten. The 20000-byte
           // blob and its index make the file reach well past its first page.
           Result<SqliteDatabase> db = SqliteDatabase::Open(path, true, 100);
           ASSERT_TRUE(
               db->Exec("CREATE TABLE t(x); INSERT INTO t VALUES(zeroblob(20000)); "
                        "CREATE INDEX ti ON t(x)"));
         }
         // Scribble over the second page onwards.
         std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
         // The first 4096 bytes stay intact, so the file still has a valid SQLite header and is
         // not turned away as "not a database". The damage has to be found in the pages behind it.
         file.seekp(4096);
         file << std::string(4096, '\x7f');
       },
       "damaged"},
  };
  for (const auto& c : cases) {
    // Each case starts without a file, so nothing of the case before it is left for `make` to
    // build on.
    std::filesystem::remove(path);
    c.make();
    // Taken after `make` and before Open, so any byte that Open itself writes shows up in the last
    // comparison.
    const std::string before = ReadAll(path);
    const Result<Inventory> inventory = Inventory::Open(path, 100);
    ASSERT_FALSE(inventory) << c.name;
    EXPECT_NE(inventory.GetError().Message().find(c.says), std::string::npos)
        << c.name << ": " << inventory.GetError().Message();
    EXPECT_NE(inventory.GetError().Message().find(path), std::string::npos) << c.name;
    EXPECT_EQ(ReadAll(path), before) << c.name;
  }
}

TEST_F(InventoryTest, AFileLockedByAnotherProgramIsWaitedForThenRefusedUntouched) {
  Result<Inventory> inventory = Inventory::Open(path, 100);
  ASSERT_TRUE(inventory);
  ASSERT_TRUE(inventory->RecordScan({Camera(1, "10.0.0.1")}, 1000, 1));
  Result<SqliteDatabase> other = SqliteDatabase::Open(path, false, 100);
  // SQLite locks between connections, even within one process, so this second connection stands in
  // for another program and keeps the first from writing.
  ASSERT_TRUE(other->Exec("BEGIN EXCLUSIVE"));
  // The lock must come back as an error result once the wait is over, not as an endless wait.
  const Result<std::int64_t> refused = inventory->RecordScan({Camera(2, "10.0.0.2")}, 2000, 1);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.GetError().Message().find("locked"), std::string::npos) << refused.GetError().Message();
  ASSERT_TRUE(other->Exec("ROLLBACK"));
  // The same Inventory is usable again once the lock is released.
  EXPECT_EQ(inventory->LatestScan()->size(), 1u);
}

// Two programs that find no inventory yet, or one of the first version, and
// scan at the same moment (the window and a watch started together): both
// make or upgrade the one schema, or find it done, and both scans are
// written. Each round is a file of its own; the two writers are let go
// together, so that they meet in the making.
TEST_F(InventoryTest, TwoFirstScansAtOnceOnANewOrOldFileAreBothWritten) {
  constexpr int kRounds = 16;
  for (int round = 0; round < kRounds; ++round) {
    const std::string file = folder + "/race-" + std::to_string(round) + ".sqlite";
    const bool old = round % 2 == 1;  // else none yet
    std::size_t known = 0;            // cameras the file held before
    if (old) {
      Result<SqliteDatabase> db = SqliteDatabase::Open(file, true, 100);
      ASSERT_TRUE(db && db->Exec(kFirstSchemaFile));
      known = 2;
    }
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    pid_t writers[2];
    for (int n = 0; n < 2; ++n) {
      writers[n] = ::fork();
      ASSERT_GE(writers[n], 0);
      if (writers[n] == 0) {
        ::close(go[1]);
        char byte = 0;
        if (::read(go[0], &byte, 1) != 1) ::_exit(3);
        Result<Inventory> inventory = Inventory::Open(file);
        if (!inventory) {
          std::fprintf(stderr, "open: %s\n", inventory.GetError().Message().c_str());
          ::_exit(1);
        }
        if (const Result<std::int64_t> scan = inventory->RecordScan({Camera(n + 3, "10.0.0.3")}, 1000 + n, 1); !scan) {
          std::fprintf(stderr, "scan: %s\n", scan.GetError().Message().c_str());
          ::_exit(2);
        }
        ::_exit(0);
      }
    }
    ::close(go[0]);
    ASSERT_EQ(::write(go[1], "gg", 2), 2);  // both at once
    ::close(go[1]);
    for (const pid_t writer : writers) {
      int status = 0;
      ASSERT_EQ(::waitpid(writer, &status, 0), writer);
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 0) << "round " << round << ": a writer failed (its reason above)";
    }
    Result<Inventory> inventory = Inventory::Open(file);
    ASSERT_TRUE(inventory) << inventory.GetError().Message();
    EXPECT_EQ(inventory->Cameras()->size(), known + 2) << "round " << round << ": both scans' cameras";
  }
}

TEST_F(InventoryTest, AWriterKilledInTheMiddleOfAScanLeavesTheScanBeforeIt) {
  {
    Result<Inventory> inventory = Inventory::Open(path);
    ASSERT_TRUE(inventory);
    ASSERT_TRUE(inventory->RecordScan({Camera(1, "10.0.0.1"), Camera(2, "10.0.0.2")}, 1000, 1));
  }
  std::vector<SeenCamera> huge;
  for (int n = 0; n < 200000; ++n)
    huge.push_back(Camera(3, "10.1." + std::to_string(n / 250) + "." + std::to_string(n % 250)));
  // The writer is in the middle of its scan once the scan's first pages reach
  // the write-ahead log: a scan this large spills there long before it commits.
  const std::filesystem::path file(path);
  const int changes = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  ASSERT_GE(changes, 0);
  ASSERT_GE(::inotify_add_watch(changes, file.parent_path().c_str(), IN_MODIFY), 0);
  int started[2];
  ASSERT_EQ(::pipe(started), 0);
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    ::close(started[0]);
    Result<Inventory> inventory = Inventory::Open(path);
    if (!inventory || ::write(started[1], "s", 1) != 1) ::_exit(1);
    (void)inventory->RecordScan(huge, 2000, 1);
    ::_exit(0);
  }
  ::close(started[1]);
  char told = 0;
  ASSERT_EQ(::read(started[0], &told, 1), 1) << "the writer could not open the file";
  ::close(started[0]);
  // What opening the file changed was told before the writer said it started.
  const auto readChanges = [changes] {
    alignas(inotify_event) char events[4096];
    std::vector<std::string> names;
    for (ssize_t got; (got = ::read(changes, events, sizeof events)) > 0;) {
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(events + at);
        if (event->len > 0) names.emplace_back(event->name);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return names;
  };
  (void)readChanges();
  const std::string log = file.filename().string() + "-wal";
  for (bool written = false; !written;) {
    pollfd ready{changes, POLLIN, 0};
    ASSERT_EQ(::poll(&ready, 1, 60'000), 1) << "the writer wrote nothing of its scan";
    for (const std::string& name : readChanges()) written |= name == log;
  }
  ::close(changes);
  ::kill(writer, SIGKILL);
  int status = 0;
  ::waitpid(writer, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended before it was killed: make its scan larger";

  Result<Inventory> inventory = Inventory::Open(path);
  ASSERT_TRUE(inventory) << inventory.GetError().Message();
  const Result<std::vector<InventoryCamera>> latest = inventory->LatestScan();
  ASSERT_TRUE(latest);
  ASSERT_EQ(latest->size(), 2u);
  EXPECT_EQ((*latest)[1].mac, "02:4E:56:00:00:02");
  EXPECT_EQ(inventory->Cameras()->size(), 2u);
}

// A camera's row keeps its values as one flat JSON object; a file changed by
// other hands may hold anything there, and what nests too deep to be walked
// safely is read as no values at all.
TEST(InventoryRecords, ValuesNestedTooDeepAreReadAsNone) {
  std::string deep;
  for (int i = 0; i < 500'000; ++i) deep += R"({"a": )";
  deep += "1" + std::string(500'000, '}');
  const struct {
    const char* name;
    std::string text;
    std::map<std::string, std::string> values;
  } cases[] = {
      {"as written",
       EncodeCameraValues({{"ip", "10.0.0.1"}, {"mac", "02:4E:56:00:00:01"}}),
       {{"ip", "10.0.0.1"}, {"mac", "02:4E:56:00:00:01"}}},
      {"a list among the values", R"({"flags": ["dhcp"]})", {{"flags", R"(["dhcp"])"}}},
      {"objects 500,000 deep", deep, {}},
      {"a value nested 100,000 deep", R"({"ip": )" + std::string(100'000, '[') + std::string(100'000, ']') + "}", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeCameraValues(c.text), c.values) << c.name;
}

// One MAC address answering from several addresses (clones, or a camera
// that moved) is listed by those addresses as numbers: 127.10.0.3 before
// 127.10.0.23 before 127.10.0.100, wherever the inventory lists cameras.
TEST_F(InventoryTest, AddressesAreListedAsNumbersNotAsText) {
  Result<Inventory> inventory = Inventory::Open(path);
  ASSERT_TRUE(inventory) << inventory.GetError().Message();
  const std::vector<std::string> numeric = {"127.10.0.3", "127.10.0.23", "127.10.0.100"};
  ASSERT_TRUE(inventory->RecordScan({Camera(1, "127.10.0.100"), Camera(1, "127.10.0.23"), Camera(1, "127.10.0.3"),
                                     Camera(2, "127.10.0.100", "2.0.1"), Camera(2, "127.10.0.9", "2.0.1")},
                                    1000, 15000));
  // Camera 1's clones moved; camera 2's took new firmware at both addresses.
  ASSERT_TRUE(inventory->RecordScan({Camera(1, "127.20.0.100"), Camera(1, "127.20.0.23"), Camera(1, "127.20.0.3"),
                                     Camera(2, "127.10.0.100", "2.1.0"), Camera(2, "127.10.0.9", "2.1.0")},
                                    2000, 15000));
  auto sourcesOf = [](const std::vector<InventoryCamera>& cameras, const std::string& mac) {
    std::vector<std::string> sources;
    for (const InventoryCamera& camera : cameras) {
      if (camera.mac == mac) sources.push_back(camera.source);
    }
    return sources;
  };
  const std::string one = "02:4E:56:00:00:01", two = "02:4E:56:00:00:02";
  const Result<std::vector<InventoryCamera>> cameras = inventory->Cameras();
  ASSERT_TRUE(cameras);
  EXPECT_EQ(sourcesOf(*cameras, one), (std::vector<std::string>{"127.10.0.3", "127.10.0.23", "127.10.0.100",
                                                                "127.20.0.3", "127.20.0.23", "127.20.0.100"}));
  const Result<std::vector<InventoryCamera>> latest = inventory->LatestScan();
  ASSERT_TRUE(latest);
  EXPECT_EQ(sourcesOf(*latest, two), (std::vector<std::string>{"127.10.0.9", "127.10.0.100"}));

  const Result<ScanDiff> diff = inventory->DiffLatest();
  ASSERT_TRUE(diff) << diff.GetError().Message();
  ASSERT_EQ(diff->moved.size(), 1u);
  EXPECT_EQ(diff->moved[0].before, numeric);
  EXPECT_EQ(diff->moved[0].after, (std::vector<std::string>{"127.20.0.3", "127.20.0.23", "127.20.0.100"}));
  ASSERT_EQ(diff->changed.size(), 2u);
  EXPECT_EQ(diff->changed[0].source, "127.10.0.9");
  EXPECT_EQ(diff->changed[1].source, "127.10.0.100");

  // A saved list gives the same addresses in an order of its own: no move.
  std::vector<InventoryCamera> saved, seen;
  for (const char* source : {"127.20.0.23", "127.20.0.100", "127.20.0.3"}) saved.push_back({one, source, "", 0, 0, {}});
  for (const char* source : {"127.20.0.3", "127.20.0.23", "127.20.0.100"}) seen.push_back({one, source, "", 0, 0, {}});
  EXPECT_TRUE(CompareCameraLists(saved, seen).Empty());
}

TEST(InventoryTime, ReadsItsOwnTextsDatesAndSpansBack) {
  EXPECT_EQ(InventoryTimeText(0), "1970-01-01T00:00:00Z");
  // The two texts differ by 01:40, which is 6000 seconds, and so do the results; a date alone
  // means midnight UTC.
  EXPECT_EQ(ParseInventoryTime("2026-12-18T01:40:00Z", 0), 1797558000);
  EXPECT_EQ(ParseInventoryTime("2026-12-18", 0), 1797552000);
  // Spans count back from the second argument: two hours before 10000 is 2800.
  EXPECT_EQ(ParseInventoryTime("-2h", 10000), 10000 - 7200);
  EXPECT_EQ(ParseInventoryTime("-7d", 1000000), 1000000 - 7 * 86400);
  // In order: a word, a span without a unit, one without a number, an unknown unit, a month and
  // day out of range, a character after the unit, and an empty text.
  for (const char* bad : {"yesterday", "-2", "-h", "-2w", "2026-13-45", "-1hh", ""}) {
    EXPECT_FALSE(ParseInventoryTime(bad, 0).has_value()) << bad;
  }
}

}  // namespace
}  // namespace norvane::testing

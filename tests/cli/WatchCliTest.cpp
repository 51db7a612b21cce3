// norvane-cli watch against simulated fleets in a private namespace: the event
// lines of fleets that change between scans, a camera gone only after the
// scans it may miss, SIGTERM in the middle of a scan, SIGHUP after the events
// file was moved away, and the metrics file read by a Prometheus text-format
// check of its own.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "CamsimProcess.h"
#include "PrivateNetwork.h"
#include "RunProgram.h"
#include "inventory/Inventory.h"

namespace norvane::testing {
namespace {

// Runs the watch command as a child process against simulated cameras and checks its event lines,
// metrics file and inventory. A test hands Watch a list of moments: each has a condition that
// reads the output so far, may change the fleet when its turn has come, and may carry a signal to
// send. Changes are thus tied to what the watch has reported, not to sleeps. After the exit,
// EventLines, Count and Find take the JSON lines apart and ParsePrometheusText turns the metrics
// file into figures by name. The helpers that read files give empty text or zero for a file that
// does not exist yet, so conditions can poll for it.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Keeps the lines that parse as JSON and drops the rest. Conditions call this on the output of a
// running watch, where the last line may be half there: {"event":"app counts for nothing until the
// rest has arrived.
std::vector<nlohmann::json> EventLines(const std::string& text) {
  std::vector<nlohmann::json> events;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // The last argument turns exceptions off: bad input comes back as a discarded value instead of
    // ending the test.
    const nlohmann::json event = nlohmann::json::parse(line, nullptr, false);
    if (!event.is_discarded()) events.push_back(event);
  }
  return events;
}

// Parses the whole text again at each call, so it can be asked repeatedly while the output grows.
// An event without an "event" member reads as "" and matches none of the kinds asked for.
std::size_t Count(const std::string& text, const std::string& kind) {
  std::size_t count = 0;
  for (const nlohmann::json& event : EventLines(text)) count += event.value("event", "") == kind;
  return count;
}

// Gives the first match in the order told, or null. The pointer leads into `events`, so the vector
// must outlive it and stay unchanged; callers keep it in a variable of their own.
const nlohmann::json* Find(const std::vector<nlohmann::json>& events, const std::string& kind, const std::string& mac) {
  for (const nlohmann::json& event : events) {
    if (event.value("event", "") == kind && event.value("mac", "") == mac) return &event;
  }
  return nullptr;
}

bool IsMetricName(const std::string& name) {
  // The cast matters: the ctype functions are undefined for a negative char, which a byte above
  // 127 can be.
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0])) != 0) return false;
  for (const char c : name) {
    if (std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '_' && c != ':') return false;
  }
  return true;
}

// The Prometheus text format, as the node exporter's textfile collector reads
// it: HELP and TYPE before a family's samples, each family typed once, names
// and label names of the allowed characters, label values quoted with only
// \\, \" and \n escaped, and a number for each value. Returns each sample's
// value by its name and labels ("name{labels}") in `samples`; an error adds a failure.
void ParsePrometheusText(const std::string& text, std::map<std::string, double>& samples) {
  // The families whose TYPE line has been read. A second insert of a name fails, which tells a
  // repeated TYPE, and a sample whose name is not in here came too early.
  std::set<std::string> typed;
  std::istringstream lines(text);
  int number = 0;
  for (std::string line; std::getline(lines, line);) {
    ++number;
    if (line.rfind("# HELP ", 0) == 0) continue;
    if (line.rfind("# TYPE ", 0) == 0) {
      // Seven characters are "# TYPE " itself; "# TYPE norvane_cameras gauge" leaves the name and
      // the type as two words.
      std::istringstream words(line.substr(7));
      std::string name, type;
      words >> name >> type;
      EXPECT_TRUE(IsMetricName(name)) << "line " << number << ": " << line;
      // Histograms and summaries are refused: their samples carry suffixes such as _bucket, which
      // the lookup of the whole sample name in `typed` would not find.
      EXPECT_TRUE(type == "gauge" || type == "counter" || type == "untyped") << "line " << number << ": " << line;
      EXPECT_TRUE(typed.insert(name).second) << "line " << number << ": typed twice";
      continue;
    }
    // Walks the line from left to right. In norvane_cameras_flagged{flag="duplicate MAC"} 0 the
    // name ends at 23, the label's equals sign is at 28, its value starts at 30 and ends before
    // the quote at 43, and the brace at 44 leaves `at` on the space at 45.
    std::size_t at = 0;
    while (at < line.size() && line[at] != '{' && line[at] != ' ') ++at;
    const std::string name = line.substr(0, at);
    // A blank line or a # comment other than HELP and TYPE gets here as well and fails, as "" and
    // "#" are no metric names.
    EXPECT_TRUE(IsMetricName(name)) << "line " << number << ": " << line;
    EXPECT_EQ(typed.count(name), 1u) << "line " << number << ": a sample before its TYPE: " << line;
    if (at < line.size() && line[at] == '{') {
      ++at;
      while (at < line.size() && line[at] != '}') {
        const std::size_t equals = line.find('=', at);
        ASSERT_NE(equals, std::string::npos) << "line " << number;
        EXPECT_TRUE(IsMetricName(line.substr(at, equals - at))) << "line " << number << ": " << line;
        // With the equals sign last on the line this reads the string's terminating null, which is
        // not a quote, so the check fails without reading beyond the string.
        ASSERT_EQ(line[equals + 1], '"') << "line " << number << ": " << line;
        at = equals + 2;
        // Stops at the first quote that is not escaped. A backslash takes the character after it
        // along, so \" inside a value does not end it.
        for (; at < line.size() && line[at] != '"'; ++at) {
          if (line[at] != '\\') continue;
          ASSERT_LT(at + 1, line.size()) << "line " << number;
          EXPECT_TRUE(line[at + 1] == '\\' || line[at + 1] == '"' || line[at + 1] == 'n')
              << "line " << number << ": an escape the format does not have: " << line;
          ++at;
        }
        ASSERT_LT(at, line.size()) << "line " << number << ": an unclosed label value";
        ++at;  // the closing quote
        // A comma after the last label is accepted too: the loop then finds the brace and ends.
        if (at < line.size() && line[at] == ',') ++at;
      }
      ++at;  // the closing brace
    }
    // Also catches a label set that was never closed, where `at` is now beyond the end. It has to
    // stop the parse here, before line[at] and substr use the position.
    ASSERT_LT(at, line.size()) << "line " << number << ": no value: " << line;
    EXPECT_EQ(line[at], ' ') << "line " << number << ": " << line;
    const std::string value = line.substr(at + 1);
    char* end = nullptr;
    const double parsed = std::strtod(value.c_str(), &end);
    // strtod leaves `end` at the first character it could not use, so "2x" fails, and so does a
    // timestamp after the value. The empty string needs its own check, since there `end` is at the
    // terminator as well.
    EXPECT_TRUE(!value.empty() && *end == '\0') << "line " << number << ": not a number: " << value;
    // The key is the text before the space exactly as written, labels and quotes included; a test
    // must spell it the same way.
    samples[line.substr(0, at)] = parsed;
  }
}

// Gives each test a new folder for its inventory, metrics and logs, so no watch starts with
// cameras another test has seen.
class WatchCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NORVANE_REQUIRE_PRIVATE_NETWORK();
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/norvane-watch-cli-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    folder = dir;
    inventory = folder + "/inventory.sqlite";
    metrics = folder + "/norvane.prom";
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  // Builds "--inventory <path> watch <args>": the inventory option stands before the command, the
  // test's own options after it. `args` is a copy because it is changed here.
  ProgramResult Watch(std::vector<std::string> args, const std::vector<SignalMoment>& moments) const {
    args.insert(args.begin(), {"--inventory", inventory, "watch"});
    return RunProgramSignalled(NORVANE_CLI_PATH, args, moments);
  }

  // The pointer lets a test end a fleet in mid-watch with reset(). A failed start is recorded as a
  // failure, yet the object is still returned, so callers need no null check.
  static std::unique_ptr<CamsimProcess> Fleet(const std::vector<std::string>& args) {
    auto fleet = std::make_unique<CamsimProcess>(args);
    EXPECT_EQ(fleet->Error(), "");
    return fleet;
  }

  std::string folder, inventory, metrics;
};

// Plays over three scans: the first hears three cameras; the second finds camera 1 changed, camera
// 3 moved and camera 2 silent; the third misses camera 2 again, which makes it gone.
TEST_F(WatchCliTest, EachChangeBetweenScansIsOneEventLineAndTheMetricsFollowTheFleet) {
  auto fleet = Fleet({"--cameras", "3"});
  std::unique_ptr<CamsimProcess> moved, changed;
  // A value the count cannot plausibly have, so the check for 0 below fails if the second moment
  // never came.
  std::size_t goneBeforeTheirTime = 99;
  // Scans 4 s apart: the fleet changes between two of them, never during one.
  const ProgramResult watch = Watch(
      {"--every", "4", "--seconds", "1", "--gone-after", "2", "--metrics", metrics},
      {{[&](const std::string& out) {
         if (Count(out, "appeared") < 3) return false;
         // Ends all three cameras at once; two are then started again in their new state. The old
         // fleet has to go first, or two processes would answer with the MAC addresses of cameras
         // 1 and 3.
         fleet.reset();  // camera 2 stops answering
         moved = Fleet({"--cameras", "1", "--first-address", "127.10.0.33", "--first-mac", "02:4E:56:00:00:03"});
         changed = Fleet({"--cameras", "1", "--http-port", "8080"});  // camera 1 with another HTTP port
         return true;
       }},
       {[&](const std::string& out) {
         if (Count(out, "moved") == 0) return false;
         // "moved" is told by the second scan, the first that camera 2 missed.
         goneBeforeTheirTime = Count(out, "gone");
         return true;
       }},
       {[](const std::string& out) { return Count(out, "gone") > 0; }, SIGTERM}});
  EXPECT_EQ(watch.exitCode, 0) << watch.err;

  const std::vector<nlohmann::json> events = EventLines(watch.out);
  for (const char* mac : {"02:4E:56:00:00:01", "02:4E:56:00:00:02", "02:4E:56:00:00:03"}) {
    const nlohmann::json* appeared = Find(events, "appeared", mac);
    ASSERT_NE(appeared, nullptr) << mac << "\n" << watch.out;
    EXPECT_EQ((*appeared)["camera"]["http_port"], 80) << "as scan's JSON gives it";
    EXPECT_FALSE((*appeared)["time"].get<std::string>().empty());
  }
  const nlohmann::json* port = Find(events, "changed", "02:4E:56:00:00:01");
  ASSERT_NE(port, nullptr) << watch.out;
  EXPECT_EQ((*port)["field"], "http_port");
  // The event gives old and new values as text, while the port in the camera object above is a
  // number.
  EXPECT_EQ((*port)["old"], "80");
  EXPECT_EQ((*port)["new"], "8080");
  const nlohmann::json* move = Find(events, "moved", "02:4E:56:00:00:03");
  ASSERT_NE(move, nullptr) << watch.out;
  EXPECT_EQ((*move)["from"], "127.10.0.3");
  EXPECT_EQ((*move)["ip"], "127.10.0.33");
  EXPECT_EQ(goneBeforeTheirTime, 0u) << "one scan missed is not yet gone with --gone-after 2";
  const nlohmann::json* gone = Find(events, "gone", "02:4E:56:00:00:02");
  ASSERT_NE(gone, nullptr) << watch.out;
  EXPECT_EQ((*gone)["ip"], "127.10.0.2");
  // Camera 2 answered the first scan and no other, so it was last seen when it appeared.
  EXPECT_EQ((*gone)["last_seen"], (*Find(events, "appeared", "02:4E:56:00:00:02"))["time"]);
  EXPECT_EQ(Count(watch.out, "appeared"), 3u) << "a moved camera does not appear anew\n" << watch.out;

  std::map<std::string, double> figures;
  ParsePrometheusText(ReadAll(metrics), figures);
  // A failed ASSERT inside the parser returns from the parser only. Without this check the test
  // would go on with half-read figures.
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(figures["norvane_cameras"], 2);
  EXPECT_EQ(figures["norvane_cameras_gone"], 1);
  EXPECT_EQ(figures["norvane_scans_total"], 3);
  EXPECT_EQ(figures["norvane_cameras_flagged{flag=\"duplicate MAC\"}"], 0);
  EXPECT_GT(figures["norvane_scan_duration_seconds"], 0);
  // A Unix time in seconds passes this; a time counted from the start of the watch would not.
  EXPECT_GT(figures["norvane_last_scan_timestamp_seconds"], 1.7e9);

  // The watch kept the inventory current: the HTTP port's change is in the camera's history.
  const ProgramResult history = RunProgram(
      NORVANE_CLI_PATH, {"--inventory", inventory, "history", "02:4E:56:00:00:01", "--format", "json"});
  EXPECT_NE(history.out.find("8080"), std::string::npos) << history.out << history.err;
}

// A clone of camera 1 comes and goes: both answering with one MAC address
// raise the flag on camera 1, and it is cleared once the clone has gone.
TEST_F(WatchCliTest, AFlagIsToldWhenRaisedAndWhenCleared) {
  auto fleet = Fleet({"--cameras", "2"});
  std::unique_ptr<CamsimProcess> clone;
  const ProgramResult watch = Watch(
      {"--every", "4", "--seconds", "1", "--gone-after", "1"},
      {{[&](const std::string& out) {
         if (Count(out, "appeared") < 2) return false;
         // Camera 1's MAC address at an address of its own, so that both answer the same scan.
         clone = Fleet({"--cameras", "1", "--first-address", "127.10.0.9", "--first-mac", "02:4E:56:00:00:01"});
         return true;
       }},
       {[&](const std::string& out) {
         if (Count(out, "flag-raised") == 0) return false;
         // With --gone-after 1 the next scan without the clone is enough to make it gone and to
         // clear the flag.
         clone.reset();
         return true;
       }},
       {[](const std::string& out) { return Count(out, "flag-cleared") > 0; }, SIGTERM}});
  EXPECT_EQ(watch.exitCode, 0) << watch.err;
  const std::vector<nlohmann::json> events = EventLines(watch.out);
  const nlohmann::json* raised = Find(events, "flag-raised", "02:4E:56:00:00:01");
  ASSERT_NE(raised, nullptr) << watch.out;
  EXPECT_EQ((*raised)["flag"], "duplicate MAC");
  // The clone has the same MAC address, so only the IP address shows that the event is about
  // camera 1.
  EXPECT_EQ((*raised)["ip"], "127.10.0.1");
  const nlohmann::json* cleared = Find(events, "flag-cleared", "02:4E:56:00:00:01");
  ASSERT_NE(cleared, nullptr) << watch.out;
  EXPECT_EQ((*cleared)["flag"], "duplicate MAC");
  EXPECT_EQ((*cleared)["ip"], "127.10.0.1");
  // The clone itself appeared with the flag in its settings, and went.
  bool cloneAppearedFlagged = false;
  // Searched by IP address: Find goes by MAC address and would return camera 1's own "appeared"
  // from the first scan.
  for (const nlohmann::json& event : events) {
    if (event.value("event", "") == "appeared" && event.value("ip", "") == "127.10.0.9") {
      cloneAppearedFlagged = event["camera"]["flags"] == nlohmann::json::array({"duplicate MAC"});
    }
  }
  EXPECT_TRUE(cloneAppearedFlagged) << watch.out;
  EXPECT_EQ(Count(watch.out, "gone"), 1u) << watch.out;
}

// A missing file counts as 0 lines, and a last line without its newline counts as one.
std::size_t LineCount(const std::string& path) {
  std::ifstream in(path);
  std::size_t lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  return lines;
}

// A running scan prints nothing to wait for, so the simulator's datagram log shows that the second
// one has begun.
TEST_F(WatchCliTest, SigtermInTheMiddleOfAScanEndsTheWatchWithTheScansBeforeIntact) {
  const std::string log = folder + "/datagrams.jsonl";
  auto fleet = Fleet({"--cameras", "3", "--log", log});
  std::size_t datagramsOfTheFirstScan = 0;
  // --every shorter than a scan: the second scan starts as soon as the first has been written.
  const ProgramResult watch = Watch(
      {"--every", "1", "--seconds", "2", "--metrics", metrics},
      {{[&](const std::string& out) {
         if (Count(out, "appeared") < 3) return false;
         // Noted once the first scan's events are out. The next moment waits for the log to grow
         // beyond this, and sends SIGTERM then.
         datagramsOfTheFirstScan = LineCount(log);
         return true;
       }},
       {[&](const std::string&) { return LineCount(log) > datagramsOfTheFirstScan; }, SIGTERM}});
  EXPECT_EQ(watch.exitCode, 0) << watch.err;
  EXPECT_EQ(EventLines(watch.out).size(), 3u) << "the second scan, cut short, tells nothing\n" << watch.out;
  std::map<std::string, double> figures;
  ParsePrometheusText(ReadAll(metrics), figures);
  EXPECT_EQ(figures["norvane_scans_total"], 1);

  Result<Inventory> opened = Inventory::Open(inventory);
  ASSERT_TRUE(opened) << opened.GetError().Message();
  const Result<std::vector<InventoryCamera>> latest = opened->LatestScan();
  ASSERT_TRUE(latest) << latest.GetError().Message();
  EXPECT_EQ(latest->size(), 3u);
  EXPECT_FALSE(opened->DiffLatest()) << "the cut scan was not written: one scan, nothing to compare";
}

// A rename does not disturb a file that is open: writes go on into it under its new name. "gone"
// lines can therefore turn up at the old path only if SIGHUP made the watch open that path again.
TEST_F(WatchCliTest, SighupOpensTheEventsFileAnewAfterItWasMovedAway) {
  const std::string events = folder + "/events.jsonl", rotated = folder + "/events.jsonl.1";
  auto fleet = Fleet({"--cameras", "2"});
  const ProgramResult watch = Watch(
      {"--every", "4", "--seconds", "1", "--gone-after", "1", "--events", events},
      {{[&](const std::string&) {
          if (Count(ReadAll(events), "appeared") < 2) return false;
          std::filesystem::rename(events, rotated);  // as logrotate moves a log
          // Both cameras fall silent, which makes two "gone" events for the new file.
          fleet.reset();
          return true;
        },
        SIGHUP},
       {[&](const std::string&) { return Count(ReadAll(events), "gone") == 2; }, SIGTERM}});
  EXPECT_EQ(watch.exitCode, 0) << watch.err;
  EXPECT_EQ(watch.out, "") << "the events went to their file";
  const std::string before = ReadAll(rotated), after = ReadAll(events);
  // The total and the count by kind together show that nothing was lost, doubled or written to the
  // wrong file.
  EXPECT_EQ(EventLines(before).size(), 2u) << before;
  EXPECT_EQ(Count(before, "appeared"), 2u) << before;
  EXPECT_EQ(EventLines(after).size(), 2u) << after;
  EXPECT_EQ(Count(after, "gone"), 2u) << after;
}

// Event lines the system refuses to take (/dev/full; a disk of its own, a
// small tmpfs in a mount namespace of the test's own, filled to the last byte)
// are told on standard error, once, and counted in the metrics; the watch goes on.
TEST_F(WatchCliTest, EventLinesThatCannotBeWrittenAreToldOnceAndCountedInTheMetrics) {
  auto fleet = Fleet({"--cameras", "3"});
  // bash takes "disk" as $0 and the folder as $1; after the shift "$@" is the watch's command
  // line. head asks for far more than the 64k there is, so it stops when the disk is full, and its
  // complaint is dropped. exec puts the watch in the shell's place, so SIGTERM reaches the watch
  // itself.
  const std::string fullDisk = R"sh(
    disk=$1/disk
    shift
    mkdir -p "$disk" && mount -t tmpfs -o size=64k tmpfs "$disk" || { echo "NO-TMPFS"; exit 0; }
    head -c 1M /dev/zero >"$disk/fill" 2>/dev/null
    exec "$@"
  )sh";
  const struct {
    const char* name;
    std::vector<std::string> prefix;  // what runs the watch
    std::string events;
  } cases[] = {
      {"/dev/full", {}, "/dev/full"},
      {"a full disk", {"--mount", "bash", "-c", fullDisk, "disk", folder}, folder + "/disk/events.jsonl"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both cases share this path. The first one's file already says two scans and would end the
    // second watch at once.
    std::filesystem::remove(metrics);
    std::vector<std::string> args = c.prefix;
    // With a prefix the program started is unshare, and the watch's path becomes one of its
    // arguments.
    if (!args.empty()) args.push_back(NORVANE_CLI_PATH);
    // An inventory of its own: each watch starts knowing no camera.
    args.insert(args.end(), {"--inventory", folder + "/inventory-" + std::to_string(&c - cases) + ".sqlite", "watch",
                             "--every", "1", "--seconds", "1", "--events", c.events, "--metrics", metrics});
    // Two scans: the first has the three cameras' "appeared" lines to write.
    const ProgramResult watch = RunProgramSignalled(c.prefix.empty() ? NORVANE_CLI_PATH : "/usr/bin/unshare", args,
                                                    {{[&](const std::string& out) {
                                                        // The newline in the text searched for keeps 2 from
                                                        // matching 20 or more.
                                                        return out.find("NO-TMPFS") != std::string::npos ||
                                                               ReadAll(metrics).find("norvane_scans_total 2\n") !=
                                                                   std::string::npos;
                                                      },
                                                      SIGTERM}});
    if (watch.out.find("NO-TMPFS") != std::string::npos) GTEST_SKIP() << "no tmpfs can be mounted here: " << watch.err;
    EXPECT_EQ(watch.exitCode, 0) << watch.err;
    // Three lines from the first scan; the fleet does not change, so the second has none to add.
    const std::string told = "norvane-cli: 3 event line(s) lost: " + c.events + ": No space left on device";
    EXPECT_NE(watch.err.find(told), std::string::npos) << watch.err;
    // First and last place being the same means one occurrence; the check before has ruled out
    // none.
    EXPECT_EQ(watch.err.find("event line(s) lost"), watch.err.rfind("event line(s) lost")) << "said once\n"
                                                                                           << watch.err;
    std::map<std::string, double> figures;
    ParsePrometheusText(ReadAll(metrics), figures);
    EXPECT_EQ(figures["norvane_watch_write_errors_total"], 3);
    EXPECT_EQ(figures["norvane_scans_total"], 2) << "the watch went on";
  }
}

TEST_F(WatchCliTest, AWatchThatCannotDoWhatWasAskedIsAUsageError) {
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"--format", "csv"}, "--format is not for it"},
      {{"--gone-after", "0"}, "--gone-after"},
      {{"--every", "0"}, "--every"},
      {{"--metrics", "/proc/norvane.prom"}, "--metrics"},
  };
  for (const auto& c : cases) {
    // No moments and no signal: the watch has to end by itself.
    const ProgramResult watch = Watch(c.args, {});
    EXPECT_EQ(watch.exitCode, 2) << c.says << ": " << watch.err;
    EXPECT_NE(watch.err.find(c.says), std::string::npos) << watch.err;
  }
}

}  // namespace
}  // namespace norvane::testing

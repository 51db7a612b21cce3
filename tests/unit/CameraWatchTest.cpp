// What a watch tells from one scan to the next, and the metrics file it writes:
// each kind of event from a small fleet's scans in turn, a camera gone only
// after the scans it may miss, and firmware texts that cannot break the
// metrics' label syntax.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "inventory/CameraWatch.h"
#include "inventory/WatchMetrics.h"

namespace norvane::testing {
namespace {

// The source doubles as the reported "ip" value, so a camera that answers from a new address
// yields two events, a move and a changed ip. Flags are one text, separated by a comma and a
// space.
SeenCamera Camera(const std::string& mac, const std::string& source, const std::string& firmware = "2.0.1",
                  const std::string& flags = "") {
  return {mac, source, "eth0", {{"ip", source}, {"firmware", firmware}, {"flags", flags}}};
}

// "kind mac ip [field before after | from]" per event, for comparing.
std::vector<std::string> Told(const std::vector<WatchEvent>& events) {
  // Events that appear or are gone have no more to tell than kind, MAC and address; the other
  // kinds add their own details, so a wrong detail fails the comparison too.
  std::vector<std::string> lines;
  for (const WatchEvent& event : events) {
    std::string line = std::string(ToString(event.kind)) + " " + event.mac + " " + event.ip;
    if (event.kind == WatchEventKind::kMoved) line += " from " + event.from;
    if (event.kind == WatchEventKind::kChanged) line += " " + event.field + " " + event.before + "->" + event.after;
    if (event.kind == WatchEventKind::kFlagRaised || event.kind == WatchEventKind::kFlagCleared) {
      line += " " + event.field;
    }
    lines.push_back(line);
  }
  return lines;
}

constexpr const char* kA = "02:4E:56:00:00:01";
constexpr const char* kB = "02:4E:56:00:00:02";
constexpr const char* kC = "02:4E:56:00:00:03";

TEST(CameraWatchTest, EachScanTellsWhatChangedSinceTheOneBefore) {
  struct Step {
    const char* name;
    std::vector<SeenCamera> seen;
    std::vector<std::string> told;
  };
  const std::vector<Step> steps = {
      {"first scan: every camera appears",
       {Camera(kA, "127.10.0.1"), Camera(kB, "127.10.0.2"), Camera(kC, "127.10.0.3")},
       {"appeared 02:4E:56:00:00:01 127.10.0.1", "appeared 02:4E:56:00:00:02 127.10.0.2",
        "appeared 02:4E:56:00:00:03 127.10.0.3"}},
      {"the same again: nothing", {Camera(kA, "127.10.0.1"), Camera(kB, "127.10.0.2"), Camera(kC, "127.10.0.3")}, {}},
      {"new firmware, a flag raised, a camera silent (one miss is no loss)",
       {Camera(kA, "127.10.0.1", "2.1.0"), Camera(kB, "127.10.0.2", "2.0.1", "duplicate IP, subnet mismatch")},
       {"changed 02:4E:56:00:00:01 127.10.0.1 firmware 2.0.1->2.1.0",
        "flag-raised 02:4E:56:00:00:02 127.10.0.2 duplicate IP",
        "flag-raised 02:4E:56:00:00:02 127.10.0.2 subnet mismatch"}},
      {"the silent one answers from a new address: moved; one flag cleared",
       {Camera(kA, "127.10.0.1", "2.1.0"), Camera(kB, "127.10.0.2", "2.0.1", "subnet mismatch"),
        Camera(kC, "127.10.0.33")},
       {"flag-cleared 02:4E:56:00:00:02 127.10.0.2 duplicate IP", "moved 02:4E:56:00:00:03 127.10.0.33 from 127.10.0.3",
        "changed 02:4E:56:00:00:03 127.10.0.33 ip 127.10.0.3->127.10.0.33"}},
      {"a clone beside a camera that still answers is no move",
       {Camera(kA, "127.10.0.1", "2.1.0"), Camera(kA, "127.10.0.9", "2.1.0"),
        Camera(kB, "127.10.0.2", "2.0.1", "subnet mismatch"), Camera(kC, "127.10.0.33")},
       {"appeared 02:4E:56:00:00:01 127.10.0.9"}},
      {"two cameras silent once", {Camera(kA, "127.10.0.1", "2.1.0"), Camera(kA, "127.10.0.9", "2.1.0")}, {}},
      {"silent twice: gone",
       {Camera(kA, "127.10.0.1", "2.1.0"), Camera(kA, "127.10.0.9", "2.1.0")},
       {"gone 02:4E:56:00:00:02 127.10.0.2", "gone 02:4E:56:00:00:03 127.10.0.33"}},
      {"gone is told once", {Camera(kA, "127.10.0.1", "2.1.0"), Camera(kA, "127.10.0.9", "2.1.0")}, {}},
      {"back again: appears",
       {Camera(kA, "127.10.0.1", "2.1.0"), Camera(kA, "127.10.0.9", "2.1.0"), Camera(kB, "127.10.0.2")},
       {"appeared 02:4E:56:00:00:02 127.10.0.2"}},
  };
  // Two scans missed in a row make a camera gone. kC misses the third scan, answers the fourth and
  // so starts over; kB and kC then miss the sixth and seventh and are reported at the seventh.
  CameraWatch watch(2);
  InventoryTime at = 1000;
  for (const Step& step : steps) {
    // The time advances before each scan, so the first runs at 1060. The lists are compared whole,
    // which also fixes the order of the events.
    EXPECT_EQ(Told(watch.Scan(step.seen, at += 60)), step.told) << step.name;
  }
  // kB and kC were both lost, but kB came back in the last step, so the count must fall again.
  EXPECT_EQ(watch.GoneCount(), 1u) << "02:4E:56:00:00:03 is still gone";
}

TEST(CameraWatchTest, AGoneEventSaysWhenTheCameraWasLastSeen) {
  // With a limit of 1 the first missed scan already reports the loss.
  CameraWatch watch(1);
  watch.Scan({Camera(kA, "127.10.0.1")}, 500);
  const std::vector<WatchEvent> events = watch.Scan({}, 560);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, WatchEventKind::kGone);
  // The time of the last scan that saw the camera, not 560, when its absence was noticed.
  EXPECT_EQ(events[0].lastSeen, 500);
}

TEST(CameraWatchTest, ARestartedWatchGoesOnFromWhatTheInventoryLastSaw) {
  CameraWatch watch(3);
  InventoryCamera known;
  known.mac = kA;
  known.source = "127.10.0.1";
  // Built by the same helper as the scan below, so that firmware is the one value that differs.
  known.values = Camera(kA, "127.10.0.1").values;
  // Has to come before the first scan: without it kA would be told as appeared, and its firmware
  // change would be lost.
  watch.Remember({known});
  EXPECT_EQ(Told(watch.Scan({Camera(kA, "127.10.0.1", "3.0.0"), Camera(kB, "127.10.0.2")}, 100)),
            (std::vector<std::string>{"changed 02:4E:56:00:00:01 127.10.0.1 firmware 2.0.1->3.0.0",
                                      "appeared 02:4E:56:00:00:02 127.10.0.2"}));
}

TEST(CameraWatchTest, AFloodingSourceIsToldOnceWhileItGoesOnAndNoCameraOfItAppearsOrGoes) {
  const FloodingSource flood{{127, 0, 0, 99}, 48'211, false};
  const std::vector<SeenCamera> fleet = {Camera(kA, "127.10.0.1")};
  struct Step {
    const char* name;
    std::vector<FloodingSource> floods;
    std::vector<std::string> told;
  };
  const std::vector<Step> steps = {
      {"it begins", {flood}, {"flooding-source  127.0.0.99", "appeared 02:4E:56:00:00:01 127.10.0.1"}},
      {"it goes on", {flood}, {}},
      {"it goes on, with other MAC addresses", {{{127, 0, 0, 99}, 50'000, false}}, {}},
      {"it stops", {}, {}},
      {"it begins again", {flood}, {"flooding-source  127.0.0.99"}},
  };
  CameraWatch watch(1);
  InventoryTime at = 1'000;
  for (const Step& step : steps) {
    const std::vector<WatchEvent> events = watch.Scan(fleet, at += 60, step.floods);
    EXPECT_EQ(Told(events), step.told) << step.name;
    for (const WatchEvent& event : events) {
      if (event.kind == WatchEventKind::kFloodingSource) {
        EXPECT_EQ(FloodingSourceText(event.flood), "127.0.0.99 answers for 48,211 MAC addresses");
      }
    }
  }
  EXPECT_EQ(watch.GoneCount(), 0u);
}

// Made-up camera `i` of scan `scan`: a MAC address and an address of its own.
SeenCamera MadeUp(int scan, std::size_t i) {
  char mac[18];
  std::snprintf(mac, sizeof mac, "06:EE:%02X:%02X:%02X:01", scan & 0xFF, static_cast<unsigned>(i >> 8) & 0xFF,
                static_cast<unsigned>(i) & 0xFF);
  return Camera(mac, "10." + std::to_string(scan) + "." + std::to_string(i >> 8) + "." + std::to_string(i & 0xFF));
}

TEST(CameraWatchTest, MadeUpCamerasFromManyAddressesCannotGrowWhatTheWatchRemembersWithoutEnd) {
  // Each scan a flood of cameras that never answer again, from addresses of their own.
  CameraWatch watch(1);
  const std::size_t perScan = CameraWatch::kRememberedGone / 2 + 1;
  InventoryTime at = 1'000;
  for (int scan = 0; scan < 4; ++scan) {
    std::vector<SeenCamera> seen;
    for (std::size_t i = 0; i < perScan; ++i) seen.push_back(MadeUp(scan, i));
    watch.Scan(seen, at += 60);
  }
  EXPECT_EQ(watch.GoneCount(), CameraWatch::kRememberedGone) << "the latest gone are remembered, up to the limit";
  // One of the latest comes back: no longer gone.
  watch.Scan({MadeUp(2, perScan - 1)}, at += 60);
  EXPECT_EQ(watch.GoneCount(), CameraWatch::kRememberedGone);
}

TEST(WatchMetricsTest, EveryFigureIsASampleOfADeclaredFamily) {
  const std::vector<SeenCamera> seen = {Camera(kA, "127.10.0.1", "2.0.1", "duplicate MAC"),
                                        Camera(kA, "127.10.0.9", "2.0.1", "duplicate MAC, subnet mismatch"),
                                        Camera(kB, "127.10.0.2", "1.9.\"beta\"\\x\nnext")};
  const std::string text = PrometheusMetrics({&seen, 2.5, 1'797'568'576, 1, 7, 3, 2});
  for (const char* sample :
       {"norvane_cameras 3\n", "norvane_cameras_flagged{flag=\"duplicate MAC\"} 2\n",
        "norvane_cameras_flagged{flag=\"subnet mismatch\"} 1\n", "norvane_cameras_flagged{flag=\"bad port\"} 0\n",
        "norvane_cameras_by_firmware{firmware=\"2.0.1\"} 2\n",
        "norvane_cameras_by_firmware{firmware=\"1.9.\\\"beta\\\"\\\\x\\nnext\"} 1\n", "norvane_cameras_gone 1\n",
        "norvane_scan_duration_seconds 2.5\n", "norvane_last_scan_timestamp_seconds 1797568576\n",
        "norvane_scans_total 7\n", "norvane_watch_write_errors_total 3\n", "norvane_flooding_sources 2\n"}) {
    EXPECT_NE(text.find(sample), std::string::npos) << sample << " in\n" << text;
  }
  // A camera's text never starts a line of its own.
  EXPECT_EQ(text.find("\nnext"), std::string::npos) << text;
}

}  // namespace
}  // namespace norvane::testing

// How norvane-cli tells that a camera restarted after a reboot or factory reset
// command, from the replies to the scan that follows it.
#include <gtest/gtest.h>

#include <algorithm>

#include "CameraRecords.h"
#include "session/RestartWatch.h"

namespace norvane {
namespace {

using std::chrono::milliseconds;

// One simulated reply of the camera under test. A searchesSent of 0 stands for a reply that
// arrives while no search is being counted, and afterCommand is added to sentAt, so no real time
// has to pass.
struct Answer {
  int searchesSent;       // when the reply arrived
  std::uint32_t runTime;  // what it reports
  milliseconds afterCommand;
};

// Silence means at least three searches in a row without an answer, followed by a reply. Replies
// from search 4 on leave 1, 2 and 3 unanswered and count as a restart, while replies from search 3
// on miss only two. Replies to 2 and then 4 miss only search 3, and the reply numbered 0 between
// them must not reset that count. With a reported run time, a reply 2 s after the command may show
// up to 4 s, and 5 s is too much.
TEST(RestartWatch, JudgesByTheRunTimeWhenOneWasReportedAndBySilenceOtherwise) {
  constexpr std::uint32_t kShort = 0;  // a 231-byte reply, zero-filled
  constexpr std::uint32_t kUpForADay = 90061;
  // Both ends are included, and reply s arrives 300 * s ms after the command, so search 4 is
  // answered at 1200 ms.
  const auto everySearch = [](int from, int to, std::uint32_t runTime) {
    std::vector<Answer> answers;
    for (int s = from; s <= to; ++s) answers.push_back({s, runTime, milliseconds(300 * s)});
    return answers;
  };
  const struct {
    const char* name;
    std::uint32_t runTimeBefore;
    std::vector<Answer> answers;
    bool restarted;
  } cases[] = {
      {"short replies, answering every search", kShort, everySearch(1, 12, kShort), false},
      {"short replies, silent for three searches, then answering", kShort, everySearch(4, 8, kShort), true},
      {"short replies, silent for only two searches", kShort, everySearch(3, 8, kShort), false},
      {"short replies, answering, then silent for three, then answering again",
       kShort,
       {{1, 0, milliseconds(300)}, {2, 0, milliseconds(600)}, {6, 0, milliseconds(1800)}},
       true},
      {"short replies, silent and never answering again", kShort, {}, false},
      {"a second reply to the same search is no silence",
       kShort,
       {{1, 0, milliseconds(300)}, {1, 0, milliseconds(301)}, {2, 0, milliseconds(600)}},
       false},
      {"a reply while no search is counted leaves the count alone",
       kShort,
       {{1, 0, milliseconds(300)}, {2, 0, milliseconds(600)}, {0, 0, milliseconds(700)}, {4, 0, milliseconds(1200)}},
       false},
      {"run time started again", kUpForADay, {{4, 1, milliseconds(2000)}}, true},
      {"run time just within the slack", kUpForADay, {{4, 4, milliseconds(2000)}}, true},
      {"run time past the slack", kUpForADay, {{4, 5, milliseconds(2000)}}, false},
      {"run time went on", kUpForADay, everySearch(1, 12, kUpForADay + 3), false},
      {"run time went on although the camera was silent for a while",
       kUpForADay,
       {{5, kUpForADay + 2, milliseconds(1500)}},
       false},
      // Up for two seconds: a camera that did not restart would pass a run time check.
      {"a camera up within the slack is judged by silence", 2, everySearch(1, 12, 3), false},
      {"a camera up within the slack that went silent", 2, everySearch(5, 8, 1), true},
  };
  const auto sentAt = RestartWatch::Clock::now();
  for (const auto& c : cases) {
    CameraPacket before = testing::MakeReply(1);
    before.Set(fields::runTime, c.runTimeBefore);
    RestartWatch watch({before, testing::MakeReply(2)}, sentAt);
    for (const Answer& a : c.answers) {
      // Copying the earlier packet keeps the MAC address, by which the reply is matched to the
      // watched camera.
      CameraPacket reply = before;
      reply.Set(fields::runTime, a.runTime);
      watch.OnReply(reply, a.searchesSent, sentAt + a.afterCommand);
    }
    EXPECT_EQ(watch.Restarted(before.Get(fields::macAddr)), c.restarted) << c.name;
    // Silence proves nothing by itself: without a later reply the answer stays no.
    EXPECT_FALSE(watch.Restarted(testing::MakeReply(2).Get(fields::macAddr)))
        << c.name << ": a camera that never answered";
  }
}

// A camera that had booted only a moment before the command cannot be judged
// by its run time alone, nor one that restarts quicker than the silence
// asked for by its answers alone: every sign counts.
TEST(RestartWatch, EverySignCountsTheRunTimeGoingBackAGapInAnswersAndTheFirmwareChanging) {
  struct Seen {
    int searchesSent;
    std::uint32_t runTime;
    milliseconds afterCommand;
    const char* firmware;
  };
  // Answers every search from the first to `last`, up since `bootedAt` (ms
  // after the command; negative: before it), on `firmware`, but for those
  // in `missed`.
  const auto answers = [](int last, int bootedAt, const char* firmware, std::vector<int> missed = {}) {
    std::vector<Seen> seen;
    for (int s = 1; s <= last; ++s) {
      if (std::find(missed.begin(), missed.end(), s) != missed.end()) continue;
      const int at = 300 * s;
      seen.push_back({s, static_cast<std::uint32_t>(std::max(0, at - bootedAt) / 1000), milliseconds(at), firmware});
    }
    return seen;
  };
  const auto then = [](std::vector<Seen> first, const std::vector<Seen>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
  };
  const struct {
    const char* name;
    std::uint32_t runTimeBefore;
    std::vector<Seen> seen;
    bool restarted;
  } cases[] = {
      // Up for a second at the command; restarted 3 s later and back at once.
      {"the run time went back, with no gap", 1,
       then(answers(10, -1000, "4352"), {{11, 0, milliseconds(3300), "4352"}, {12, 0, milliseconds(3600), "4352"}}),
       true},
      {"a camera just booted that went on running", 1, answers(30, -1000, "4352"), false},
      {"a camera just booted, silent for three searches", 1, answers(12, -1000, "4352", {4, 5, 6}), true},
      {"a restart quicker than the silence, on another firmware", 0,
       then(answers(2, -500, "4352"), answers(6, 900, "5.0.0", {1, 2, 3})), true},
      {"another firmware from a camera that reports no run time",
       0,
       {{1, 0, milliseconds(300), "4352"}, {3, 0, milliseconds(900), "5.0.0"}},
       true},
      {"up since long before, after a gap: its run time says it went on",
       90061,
       {{1, 90061, milliseconds(300), "4352"}, {6, 90062, milliseconds(1800), "4352"}},
       false},
      // What cannot be told: up a moment, a restart quicker than the silence, the same firmware.
      {"a moment up, a quick restart, the same firmware", 0,
       then(answers(2, -500, "4352"), answers(8, 900, "4352", {1, 2, 3})), false},
  };
  const auto sentAt = RestartWatch::Clock::now();
  for (const auto& c : cases) {
    CameraPacket before = testing::MakeReply(1, "4352");
    before.Set(fields::runTime, c.runTimeBefore);
    RestartWatch watch({before}, sentAt);
    for (const Seen& seen : c.seen) {
      CameraPacket reply = testing::MakeReply(1, seen.firmware);
      reply.Set(fields::runTime, seen.runTime);
      watch.OnReply(reply, seen.searchesSent, sentAt + seen.afterCommand);
    }
    EXPECT_EQ(watch.Restarted(before.Get(fields::macAddr)), c.restarted) << c.name;
  }
}

// The stranger's run time of 0 at search 5 would look like a restart if it were credited to camera
// 1, which gives no reply of its own here.
TEST(RestartWatch, RepliesOfCamerasNotWatchedChangeNothing) {
  const auto sentAt = RestartWatch::Clock::now();
  RestartWatch watch({testing::MakeReply(1)}, sentAt);
  CameraPacket stranger = testing::MakeReply(9);
  stranger.Set(fields::runTime, 0);
  watch.OnReply(stranger, 5, sentAt + milliseconds(1500));
  EXPECT_FALSE(watch.Restarted(stranger.Get(fields::macAddr)));
  EXPECT_FALSE(watch.Restarted(testing::MakeReply(1).Get(fields::macAddr)));
}

}  // namespace
}  // namespace norvane

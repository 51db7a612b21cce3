/*
 * Checks an event loop whose time moves only when a test advances it, so timers and posted work
 * run in an exact, repeatable order without real waiting.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "VirtualEventLoop.h"

namespace norvane::testing {
namespace {

using std::chrono::milliseconds;

TEST(VirtualEventLoop, TimersTickInTimeOrderAndPostedWorkRunsBetweenTicks) {
  VirtualEventLoop loop;
  std::vector<std::string> trace;
  loop.SetTimer(1, milliseconds(300), [&] {
    trace.push_back("scan@" + std::to_string(loop.Now().count()));
    loop.Post([&] { trace.push_back("posted@" + std::to_string(loop.Now().count())); });
  });
  loop.SetTimer(2, milliseconds(200), [&] { trace.push_back("burst@" + std::to_string(loop.Now().count())); });
  loop.AdvanceBy(milliseconds(600));
  // At 600 both timers are due: timer 1 ticks first, and the work it posts runs before timer 2
  // ticks, with the time unchanged.
  EXPECT_EQ(trace, (std::vector<std::string>{"burst@200", "scan@300", "posted@300", "burst@400", "scan@600",
                                             "posted@600", "burst@600"}));
  EXPECT_EQ(loop.Now(), milliseconds(600));
}

TEST(VirtualEventLoop, ATickCanKillOrRestartItsOwnTimer) {
  VirtualEventLoop loop;
  int ticks = 0;
  loop.SetTimer(7, milliseconds(100), [&] {
    if (++ticks == 3) loop.KillTimer(7);
  });
  loop.AdvanceBy(milliseconds(1000));
  EXPECT_EQ(ticks, 3);
  EXPECT_FALSE(loop.IsTimerRunning(7));

  // Setting a running timer again starts its period anew.
  int restarted = 0;
  loop.SetTimer(8, milliseconds(100), [&] { ++restarted; });
  loop.AdvanceBy(milliseconds(50));
  // Set again at 50, the timer is due at 150 and no longer at 100, so it is still silent at 149.
  loop.SetTimer(8, milliseconds(100), [&] { ++restarted; });
  loop.AdvanceBy(milliseconds(99));
  EXPECT_EQ(restarted, 0);
  loop.AdvanceBy(milliseconds(1));
  EXPECT_EQ(restarted, 1);
}

TEST(VirtualEventLoop, WorkPostedFromAnotherThreadRunsOnTheLoop) {
  VirtualEventLoop loop;
  int received = 0;
  std::thread poster([&] {
    for (int i = 0; i < 100; ++i) loop.Post([&] { ++received; });
  });
  // The join ends all posting before the plain int is read; the increments themselves run later,
  // in RunPending on this thread.
  poster.join();
  EXPECT_EQ(received, 0) << "nothing runs before the loop does";
  loop.RunPending();
  EXPECT_EQ(received, 100);
}

}  // namespace
}  // namespace norvane::testing

/*
 * Runs the poll loop in real time with real threads, timers and a pipe. Each test gives the loop
 * its work, runs it until a condition or a posted Quit ends it, and then checks what the callbacks
 * recorded.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "net/PollEventLoop.h"

namespace norvane {
namespace {

using std::chrono::milliseconds;

TEST(PollEventLoop, RunsWorkPostedFromOtherThreadsInOrder) {
  PollEventLoop loop;
  std::vector<int> seen;
  std::thread poster([&] {
    for (int i = 0; i < 1000; ++i) loop.Post([&seen, i] { seen.push_back(i); });
    // Posted last, so it ends Run only after the thousand tasks before it.
    loop.Post([&] { loop.Quit(); });
  });
  loop.Run();
  poster.join();
  ASSERT_EQ(seen.size(), 1000u);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(seen[i], i);
}

TEST(PollEventLoop, KilledTimerNeverTicksAgain) {
  PollEventLoop loop;
  int ticks = 0;
  loop.SetTimer(100, milliseconds(1), [&] {
    // The timer is killed from inside its own tick.
    if (++ticks == 3) loop.KillTimer(100);
  });
  EXPECT_TRUE(loop.RunUntil([&] { return ticks >= 3; }, milliseconds(10'000)));
  // Twenty more periods of 1 ms, in which a surviving timer would tick again.
  loop.RunFor(milliseconds(20));
  EXPECT_EQ(ticks, 3);
}

TEST(PollEventLoop, CallsBackWhenAWatchedDescriptorIsReadable) {
  PollEventLoop loop;
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  char got = 0;
  loop.WatchReadable(fds[0], [&] {
    ASSERT_EQ(::read(fds[0], &got, 1), 1);
    loop.Unwatch(fds[0]);
  });
  std::thread writer([&] { ASSERT_EQ(::write(fds[1], "k", 1), 1); });
  EXPECT_TRUE(loop.RunUntil([&] { return got != 0; }, milliseconds(10'000)));
  writer.join();
  EXPECT_EQ(got, 'k');
  ::close(fds[0]);
  ::close(fds[1]);
}

}  // namespace
}  // namespace norvane

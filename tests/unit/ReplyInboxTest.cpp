// The hand-over of replies from the receive thread: in order, in chunks, a
// turn's time at a time on the ticks of a timer that stops once nothing
// waits, and never more than one start waiting in the loop's queue, so a
// flood of replies cannot hold the loop or its other timers back.
#include "discovery/ReplyInbox.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "VirtualEventLoop.h"
#include "discovery/CameraTransport.h"

namespace norvane {
namespace {

// A loop whose posted tasks and timer ticks the test runs one at a time.
class SteppedLoop final : public EventLoop {
 public:
  void Post(Task task) override {
    std::lock_guard lock(m_mutex);
    m_tasks.push_back(std::move(task));
  }
  TimerHandle SetTimer(int id, std::chrono::milliseconds, Task onTick) override {
    m_timers[id] = std::move(onTick);
    return static_cast<TimerHandle>(id);
  }
  void KillTimer(int id) override { m_timers.erase(id); }
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds) override { return done(); }

  std::size_t Queued() {
    std::lock_guard lock(m_mutex);
    return m_tasks.size();
  }
  std::size_t Timers() const { return m_timers.size(); }
  // Runs the oldest posted task; false when none was queued.
  bool RunOne() {
    Task task;
    {
      std::lock_guard lock(m_mutex);
      if (m_tasks.empty()) return false;
      task = std::move(m_tasks.front());
      m_tasks.pop_front();
    }
    task();
    return true;
  }
  // One tick of every running timer; false when none runs.
  bool Tick() {
    if (m_timers.empty()) return false;
    std::vector<Task> ticks;
    for (const auto& [id, task] : m_timers) ticks.push_back(task);
    for (Task& tick : ticks) tick();
    return true;
  }
  // Runs posted tasks and ticks until nothing is left; returns the ticks.
  int RunAll() {
    int ticks = 0;
    for (;;) {
      if (RunOne()) continue;
      if (!Tick()) return ticks;
      ++ticks;
    }
  }

 private:
  std::mutex m_mutex;
  std::deque<Task> m_tasks;
  std::map<int, Task> m_timers;  // loop thread only
};

constexpr int kTurnTimer = 800;

CameraTransport::ReplyBatch Numbered(int first, int count) {
  CameraTransport::ReplyBatch batch;
  for (int i = first; i < first + count; ++i) {
    CameraReply& reply = batch.emplace_back();
    reply.record.Set(fields::httpPort, static_cast<std::uint16_t>(i));
  }
  return batch;
}

struct Received {
  std::vector<std::size_t> turnSizes;  // replies per call
  std::vector<int> numbers;
  CameraTransport::ReplyHandler Handler() {
    return [this](CameraTransport::ReplyBatch batch) {
      turnSizes.push_back(batch.size());
      for (const CameraReply& reply : batch) numbers.push_back(reply.record.Get(fields::httpPort));
    };
  }
};

TEST(ReplyInbox, HandsOverChunksInOrderATurnsTimeAtATimeOnTimerTicks) {
  const struct {
    const char* name;
    std::chrono::microseconds turnTime;
    int ticks;  // after the first turn, which runs when the turns start
  } cases[] = {
      {"no time: a chunk a turn", std::chrono::microseconds{0}, 2},  // the second tick hands over the last chunk
      {"time enough for every chunk", std::chrono::hours{1}, 0},
  };
  for (const auto& c : cases) {
    SteppedLoop loop;
    Received received;
    auto alive = std::make_shared<int>(0);
    auto inbox = ReplyInbox::Make(loop, kTurnTimer, received.Handler(), 64, alive, c.turnTime);
    inbox->Add(Numbered(0, 100));
    inbox->Add(Numbered(100, 50));
    EXPECT_EQ(loop.Queued(), 1u) << c.name;  // the second batch joined the turns already asked for
    EXPECT_EQ(loop.RunAll(), c.ticks) << c.name;
    EXPECT_EQ(loop.Timers(), 0u) << c.name << ": the timer stops once nothing waits";
    EXPECT_EQ(received.turnSizes, (std::vector<std::size_t>{64, 64, 22})) << c.name;
    ASSERT_EQ(received.numbers.size(), 150u) << c.name;
    for (int i = 0; i < 150; ++i) EXPECT_EQ(received.numbers[static_cast<std::size_t>(i)], i) << c.name;
  }
}

TEST(ReplyInbox, RepliesArrivingAfterTheLastTurnAskForANewOne) {
  SteppedLoop loop;
  Received received;
  auto alive = std::make_shared<int>(0);
  auto inbox = ReplyInbox::Make(loop, kTurnTimer, received.Handler(), 64, alive);
  inbox->Add(Numbered(0, 3));
  loop.RunAll();
  inbox->Add({});  // nothing read: no turn
  EXPECT_EQ(loop.Queued(), 0u);
  inbox->Add(Numbered(3, 2));
  loop.RunAll();
  EXPECT_EQ(received.numbers, (std::vector<int>{0, 1, 2, 3, 4}));
}

// Whether a turn ran out of time or not, an empty queue stops the turns: what
// comes next is handed over without waiting for a tick of the timer.
TEST(ReplyInbox, RepliesArrivingAfterATurnThatRanOutOfTimeAskForANewOneAtOnce) {
  SteppedLoop loop;
  Received received;
  auto alive = std::make_shared<int>(0);
  auto inbox = ReplyInbox::Make(loop, kTurnTimer, received.Handler(), 64, alive, std::chrono::microseconds{0});
  inbox->Add(Numbered(0, 3));
  ASSERT_TRUE(loop.RunOne());  // the first turn: one chunk, and its time is up
  EXPECT_EQ(loop.Timers(), 0u) << "nothing waits: no tick is needed";
  inbox->Add(Numbered(3, 2));
  EXPECT_EQ(loop.Queued(), 1u) << "the new replies ask for turns of their own";
  ASSERT_TRUE(loop.RunOne());
  EXPECT_EQ(received.numbers, (std::vector<int>{0, 1, 2, 3, 4}));
}

// A turn is timed by the loop's clock, as its timer is: under virtual time a
// turn goes on until nothing waits, however long its handler takes on the
// real clock, and the items the handler adds are handed over within it too.
TEST(ReplyInbox, UnderVirtualTimeATurnEndsOnlyWhenNothingWaits) {
  testing::VirtualEventLoop loop;
  auto alive = std::make_shared<int>(0);
  std::vector<int> numbers;
  ReplyInbox* adding = nullptr;
  auto inbox = ReplyInbox::Make(
      loop, kTurnTimer,
      [&](CameraTransport::ReplyBatch batch) {
        for (const CameraReply& reply : batch) {
          const int n = reply.record.Get(fields::httpPort);
          numbers.push_back(n);
          std::this_thread::sleep_for(std::chrono::milliseconds(3));  // longer than a turn's real time
          if (n < 3) adding->Add(Numbered(n + 1, 1));
        }
      },
      1, alive);
  adding = inbox.get();
  inbox->Add(Numbered(0, 1));
  loop.RunPending();
  EXPECT_EQ(numbers, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_FALSE(loop.IsTimerRunning(kTurnTimer));
}

TEST(ReplyInbox, NothingIsHandedOverOnceTheTransportHasGone) {
  SteppedLoop loop;
  Received received;
  auto alive = std::make_shared<int>(0);
  std::weak_ptr<ReplyInbox> left;
  {
    auto inbox = ReplyInbox::Make(loop, kTurnTimer, received.Handler(), 64, alive);
    inbox->Add(Numbered(0, 10));
    left = inbox;
  }
  alive.reset();
  EXPECT_FALSE(left.expired());  // the queued start keeps it
  loop.RunAll();
  EXPECT_TRUE(received.numbers.empty());
  EXPECT_TRUE(left.expired());
}

TEST(ReplyInboxThreaded, RepliesFromAnotherThreadAllArriveInOrder) {
  SteppedLoop loop;
  Received received;
  auto alive = std::make_shared<int>(0);
  auto inbox = ReplyInbox::Make(loop, kTurnTimer, received.Handler(), 64, alive);
  constexpr int kReplies = 20'000;
  std::atomic<bool> done{false};
  std::size_t mostQueued = 0;
  {
    std::jthread receiver([&] {
      for (int first = 0; first < kReplies; first += 7) inbox->Add(Numbered(first, std::min(7, kReplies - first)));
      done = true;
    });
    while (!done || loop.Queued() > 0 || loop.Timers() > 0) {
      mostQueued = std::max(mostQueued, loop.Queued());
      if (!loop.RunOne() && !loop.Tick()) std::this_thread::yield();
    }
  }
  EXPECT_LE(mostQueued, 1u);  // never more than one start asked for
  ASSERT_EQ(received.numbers.size(), static_cast<std::size_t>(kReplies));
  for (int i = 0; i < kReplies; ++i) ASSERT_EQ(received.numbers[static_cast<std::size_t>(i)], i);
}

}  // namespace
}  // namespace norvane

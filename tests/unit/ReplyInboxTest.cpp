// The hand-over of replies from the receive thread: in order, in chunks, a
// turn's time at a time, and never more than one turn waiting in the loop's
// queue, so a flood of replies cannot hold the loop between two of its passes.
#include "discovery/ReplyInbox.h"

#include <gtest/gtest.h>

#include <deque>
#include <mutex>
#include <thread>

namespace norvane {
namespace {

// A loop whose posted tasks the test runs one at a time.
class SteppedLoop final : public EventLoop {
 public:
  void Post(Task task) override {
    std::lock_guard lock(m_mutex);
    m_tasks.push_back(std::move(task));
  }
  TimerHandle SetTimer(int, std::chrono::milliseconds, Task) override { return 0; }
  void KillTimer(int) override {}
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds) override { return done(); }

  std::size_t Queued() {
    std::lock_guard lock(m_mutex);
    return m_tasks.size();
  }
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

 private:
  std::mutex m_mutex;
  std::deque<Task> m_tasks;
};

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

TEST(ReplyInbox, HandsOverChunksInOrderATurnsTimeAtATimeWithOneTurnQueued) {
  const struct {
    const char* name;
    std::chrono::microseconds turnTime;
    int turns;
  } cases[] = {
      {"no time: a chunk a turn", std::chrono::microseconds{0}, 3},
      {"time enough for every chunk", std::chrono::hours{1}, 1},
  };
  for (const auto& c : cases) {
    SteppedLoop loop;
    Received received;
    auto alive = std::make_shared<int>(0);
    auto inbox = ReplyInbox::Make(loop, received.Handler(), 64, alive, c.turnTime);
    inbox->Add(Numbered(0, 100));
    inbox->Add(Numbered(100, 50));
    EXPECT_EQ(loop.Queued(), 1u) << c.name;  // the second batch joined the turn already asked for
    int turns = 0;
    for (; loop.RunOne(); ++turns) EXPECT_LE(loop.Queued(), 1u) << c.name;
    EXPECT_EQ(turns, c.turns) << c.name;
    EXPECT_EQ(received.turnSizes, (std::vector<std::size_t>{64, 64, 22})) << c.name;
    ASSERT_EQ(received.numbers.size(), 150u) << c.name;
    for (int i = 0; i < 150; ++i) EXPECT_EQ(received.numbers[static_cast<std::size_t>(i)], i) << c.name;
  }
}

TEST(ReplyInbox, RepliesArrivingAfterTheLastTurnAskForANewOne) {
  SteppedLoop loop;
  Received received;
  auto alive = std::make_shared<int>(0);
  auto inbox = ReplyInbox::Make(loop, received.Handler(), 64, alive);
  inbox->Add(Numbered(0, 3));
  while (loop.RunOne()) {
  }
  inbox->Add({});  // nothing read: no turn
  EXPECT_EQ(loop.Queued(), 0u);
  inbox->Add(Numbered(3, 2));
  while (loop.RunOne()) {
  }
  EXPECT_EQ(received.numbers, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(ReplyInbox, NothingIsHandedOverOnceTheTransportHasGone) {
  SteppedLoop loop;
  Received received;
  auto alive = std::make_shared<int>(0);
  std::weak_ptr<ReplyInbox> left;
  {
    auto inbox = ReplyInbox::Make(loop, received.Handler(), 64, alive);
    inbox->Add(Numbered(0, 10));
    left = inbox;
  }
  alive.reset();
  EXPECT_FALSE(left.expired());  // the queued turn keeps it
  while (loop.RunOne()) {
  }
  EXPECT_TRUE(received.numbers.empty());
  EXPECT_TRUE(left.expired());
}

TEST(ReplyInboxThreaded, RepliesFromAnotherThreadAllArriveInOrder) {
  SteppedLoop loop;
  Received received;
  auto alive = std::make_shared<int>(0);
  auto inbox = ReplyInbox::Make(loop, received.Handler(), 64, alive);
  constexpr int kReplies = 20'000;
  std::atomic<bool> done{false};
  std::size_t mostQueued = 0;
  {
    std::jthread receiver([&] {
      for (int first = 0; first < kReplies; first += 7) inbox->Add(Numbered(first, std::min(7, kReplies - first)));
      done = true;
    });
    while (!done || loop.Queued() > 0) {
      mostQueued = std::max(mostQueued, loop.Queued());
      if (!loop.RunOne()) std::this_thread::yield();
    }
  }
  EXPECT_LE(mostQueued, 1u);
  ASSERT_EQ(received.numbers.size(), static_cast<std::size_t>(kReplies));
  for (int i = 0; i < kReplies; ++i) ASSERT_EQ(received.numbers[static_cast<std::size_t>(i)], i);
}

}  // namespace
}  // namespace norvane

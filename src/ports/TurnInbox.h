// Items on their way from other threads to the loop's thread. The threads add
// what they have; the loop's thread takes the items in chunks, for at most a
// turn's time on each tick of a short timer while items wait. A burst of
// thousands of items (a fleet answering a search, hundreds of uploads
// reporting their progress) therefore never holds the loop longer than one
// turn, and the turns come as timer ticks, not as posted work that follows
// posted work: Qt's loop puts a timer that has just fired behind the posted
// work, so a chain of posted turns would hold back every other timer until
// the items ran out.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <vector>

#include "ports/EventLoop.h"

namespace norvane {

template <class Item>
class TurnInbox final : public std::enable_shared_from_this<TurnInbox<Item>> {
 public:
  using Chunk = std::vector<Item>;
  using Handler = std::function<void(Chunk)>;

  // How long one turn hands items over at most, and how often turns come.
  static constexpr std::chrono::microseconds kTurnTime{2000};
  static constexpr std::chrono::milliseconds kTurnPeriod{1};

  // Made shared: the turns keep the inbox while items wait. `perChunk` items
  // at most per call of `handler`; chunks follow each other within a turn
  // until `turnTime` has passed (zero: one chunk a turn). Turns run on the
  // loop's timer `timerId`, which no one else may use. `alive` tells whether
  // the receiver is still there; once it has gone, turns hand nothing over.
  static std::shared_ptr<TurnInbox> Make(EventLoop& loop, int timerId, Handler handler, std::size_t perChunk,
                                         std::weak_ptr<int> alive, std::chrono::microseconds turnTime = kTurnTime) {
    return std::shared_ptr<TurnInbox>(
        new TurnInbox(loop, timerId, std::move(handler), perChunk, std::move(alive), turnTime));
  }

  // Any thread: queues `items` (in their order) and, unless turns are
  // already running, asks the loop to start them.
  void Add(Chunk&& items) {
    if (items.empty()) return;
    Queue([&] {
      m_queue.insert(m_queue.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
    });
  }
  // One item, as progress messages come.
  void AddOne(Item item) {
    Queue([&] { m_queue.push_back(std::move(item)); });
  }

 private:
  TurnInbox(EventLoop& loop, int timerId, Handler handler, std::size_t perChunk, std::weak_ptr<int> alive,
            std::chrono::microseconds turnTime)
      : m_loop(loop),
        m_timerId(timerId),
        m_handler(std::move(handler)),
        m_perChunk(perChunk == 0 ? 1 : perChunk),
        m_turnTime(turnTime),
        m_alive(std::move(alive)) {}

  // Puts items in the queue (under the lock) and, unless turns are already
  // running, asks the loop to start them.
  template <class Put>
  void Queue(Put put) {
    {
      std::lock_guard lock(m_mutex);
      put();
      if (m_turnsRunning) return;
      m_turnsRunning = true;
    }
    // Timers belong to the loop's thread: it starts them.
    m_loop.Post([inbox = this->shared_from_this()] { inbox->StartTurns(); });
  }

  // Loop's thread: starts the turns' timer, and the first turn at once.
  void StartTurns() {
    if (!m_alive.lock()) return;
    // The timer's task keeps the inbox until the timer stops.
    m_loop.SetTimer(m_timerId, kTurnPeriod, [inbox = this->shared_from_this()] { inbox->Turn(); });
    Turn();
  }

  // Takes the next chunk; an empty one (and the turns marked stopped) when none waits.
  Chunk TakeChunk() {
    std::lock_guard lock(m_mutex);
    const auto end = m_queue.begin() + static_cast<std::ptrdiff_t>(std::min(m_perChunk, m_queue.size()));
    Chunk chunk(std::make_move_iterator(m_queue.begin()), std::make_move_iterator(end));
    m_queue.erase(m_queue.begin(), end);
    // Nothing waits: the next item starts the turns again.
    if (chunk.empty()) m_turnsRunning = false;
    return chunk;
  }

  // Marks the turns stopped when no item waits; false when some do.
  bool StopIfNothingWaits() {
    std::lock_guard lock(m_mutex);
    if (!m_queue.empty()) return false;
    m_turnsRunning = false;
    return true;
  }

  // Loop's thread: hands over chunks until the turn's time has passed; stops
  // the timer once no item waits.
  void Turn() {
    const auto start = m_loop.Clock();
    // Holds the inbox through the turn: stopping the timer lets go of its task.
    const std::shared_ptr<TurnInbox> self = this->shared_from_this();
    do {
      Chunk chunk = TakeChunk();
      if (chunk.empty() || !m_alive.lock()) {
        m_loop.KillTimer(m_timerId);
        return;
      }
      m_handler(std::move(chunk));
    } while (m_loop.Clock() - start < m_turnTime);
    // The turn's time is up. With nothing left the turns stop now, not on
    // the next tick: an item that comes meanwhile starts them again at once,
    // however long this turn took, instead of waiting for a tick.
    if (StopIfNothingWaits()) m_loop.KillTimer(m_timerId);
  }

  EventLoop& m_loop;
  const int m_timerId;
  const Handler m_handler;
  const std::size_t m_perChunk;
  const std::chrono::microseconds m_turnTime;
  const std::weak_ptr<int> m_alive;
  std::mutex m_mutex;
  std::deque<Item> m_queue;     // guarded by m_mutex
  bool m_turnsRunning = false;  // guarded by m_mutex: started, or asked to start
};

}  // namespace norvane

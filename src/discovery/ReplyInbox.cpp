#include "discovery/ReplyInbox.h"

#include <iterator>

namespace norvane {

std::shared_ptr<ReplyInbox> ReplyInbox::Make(EventLoop& loop, int timerId, CameraTransport::ReplyHandler handler,
                                             std::size_t perChunk, std::weak_ptr<int> alive,
                                             std::chrono::microseconds turnTime) {
  return std::shared_ptr<ReplyInbox>(
      new ReplyInbox(loop, timerId, std::move(handler), perChunk, std::move(alive), turnTime));
}

ReplyInbox::ReplyInbox(EventLoop& loop, int timerId, CameraTransport::ReplyHandler handler, std::size_t perChunk,
                       std::weak_ptr<int> alive, std::chrono::microseconds turnTime)
    : m_loop(loop),
      m_timerId(timerId),
      m_handler(std::move(handler)),
      m_perChunk(perChunk == 0 ? 1 : perChunk),
      m_turnTime(turnTime),
      m_alive(std::move(alive)) {}

void ReplyInbox::Add(CameraTransport::ReplyBatch&& replies) {
  if (replies.empty()) return;
  {
    std::lock_guard lock(m_mutex);
    m_queue.insert(m_queue.end(), std::make_move_iterator(replies.begin()), std::make_move_iterator(replies.end()));
    if (m_turnsRunning) return;
    m_turnsRunning = true;
  }
  // Timers belong to the loop's thread: it starts them.
  m_loop.Post([inbox = shared_from_this()] { inbox->StartTurns(); });
}

void ReplyInbox::StartTurns() {
  if (!m_alive.lock()) return;
  // The timer's task keeps the inbox until the timer stops.
  m_loop.SetTimer(m_timerId, kTurnPeriod, [inbox = shared_from_this()] { inbox->Turn(); });
  Turn();  // the first turn at once
}

CameraTransport::ReplyBatch ReplyInbox::TakeChunk() {
  std::lock_guard lock(m_mutex);
  const auto end = m_queue.begin() + static_cast<std::ptrdiff_t>(std::min(m_perChunk, m_queue.size()));
  CameraTransport::ReplyBatch chunk(std::make_move_iterator(m_queue.begin()), std::make_move_iterator(end));
  m_queue.erase(m_queue.begin(), end);
  // Nothing waits: the next reply starts the turns again.
  if (chunk.empty()) m_turnsRunning = false;
  return chunk;
}

void ReplyInbox::Turn() {
  const auto start = std::chrono::steady_clock::now();
  // Holds the inbox through the turn: stopping the timer lets go of its task.
  const std::shared_ptr<ReplyInbox> self = shared_from_this();
  do {
    CameraTransport::ReplyBatch chunk = TakeChunk();
    if (chunk.empty() || !m_alive.lock()) {
      m_loop.KillTimer(m_timerId);
      return;
    }
    m_handler(std::move(chunk));
  } while (std::chrono::steady_clock::now() - start < m_turnTime);
}

}  // namespace norvane

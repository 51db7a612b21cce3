#include "discovery/ReplyInbox.h"

#include <iterator>

namespace norvane {

std::shared_ptr<ReplyInbox> ReplyInbox::Make(EventLoop& loop, CameraTransport::ReplyHandler handler,
                                             std::size_t perChunk, std::weak_ptr<int> alive,
                                             std::chrono::microseconds turnTime) {
  return std::shared_ptr<ReplyInbox>(new ReplyInbox(loop, std::move(handler), perChunk, std::move(alive), turnTime));
}

ReplyInbox::ReplyInbox(EventLoop& loop, CameraTransport::ReplyHandler handler, std::size_t perChunk,
                       std::weak_ptr<int> alive, std::chrono::microseconds turnTime)
    : m_loop(loop),
      m_handler(std::move(handler)),
      m_perChunk(perChunk == 0 ? 1 : perChunk),
      m_turnTime(turnTime),
      m_alive(std::move(alive)) {}

void ReplyInbox::Add(CameraTransport::ReplyBatch&& replies) {
  if (replies.empty()) return;
  {
    std::lock_guard lock(m_mutex);
    m_queue.insert(m_queue.end(), std::make_move_iterator(replies.begin()), std::make_move_iterator(replies.end()));
    if (m_turnAsked) return;
    m_turnAsked = true;
  }
  AskForTurn();
}

void ReplyInbox::AskForTurn() {
  m_loop.Post([inbox = shared_from_this()] { inbox->Turn(); });
}

CameraTransport::ReplyBatch ReplyInbox::TakeChunk(bool& more) {
  std::lock_guard lock(m_mutex);
  const auto end = m_queue.begin() + static_cast<std::ptrdiff_t>(std::min(m_perChunk, m_queue.size()));
  CameraTransport::ReplyBatch chunk(std::make_move_iterator(m_queue.begin()), std::make_move_iterator(end));
  m_queue.erase(m_queue.begin(), end);
  more = !m_queue.empty();
  // While replies are left this turn, or the next one it asks for, takes them.
  m_turnAsked = more;
  return chunk;
}

void ReplyInbox::Turn() {
  const auto start = std::chrono::steady_clock::now();
  for (bool more = true; more;) {
    CameraTransport::ReplyBatch chunk = TakeChunk(more);
    if (chunk.empty() || !m_alive.lock()) return;
    const bool lastOfTurn = std::chrono::steady_clock::now() - start >= m_turnTime;
    // Asked before handing over, so that a handler that runs the loop itself
    // (a modal message) does not hold the rest back.
    if (more && lastOfTurn) AskForTurn();
    m_handler(std::move(chunk));
    if (lastOfTurn) return;
  }
}

}  // namespace norvane

#include "discovery/ReplyInbox.h"

#include <iterator>

namespace norvane {

std::shared_ptr<ReplyInbox> ReplyInbox::Make(EventLoop& loop, CameraTransport::ReplyHandler handler,
                                             std::size_t perTurn, std::weak_ptr<int> alive) {
  return std::shared_ptr<ReplyInbox>(new ReplyInbox(loop, std::move(handler), perTurn, std::move(alive)));
}

ReplyInbox::ReplyInbox(EventLoop& loop, CameraTransport::ReplyHandler handler, std::size_t perTurn,
                       std::weak_ptr<int> alive)
    : m_loop(loop), m_handler(std::move(handler)), m_perTurn(perTurn == 0 ? 1 : perTurn), m_alive(std::move(alive)) {}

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

void ReplyInbox::Turn() {
  CameraTransport::ReplyBatch turn;
  bool more = false;
  {
    std::lock_guard lock(m_mutex);
    const std::size_t count = std::min(m_perTurn, m_queue.size());
    turn.assign(std::make_move_iterator(m_queue.begin()), std::make_move_iterator(m_queue.begin() + count));
    m_queue.erase(m_queue.begin(), m_queue.begin() + count);
    more = !m_queue.empty();
    m_turnAsked = more;
  }
  // Asked before handing over, so that a handler that runs the loop itself
  // (a modal dialog) does not hold the rest back.
  if (more) AskForTurn();
  if (!turn.empty() && m_alive.lock()) m_handler(std::move(turn));
}

}  // namespace norvane

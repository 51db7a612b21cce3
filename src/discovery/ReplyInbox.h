// Replies on their way from the receive thread to the user-interface thread.
// The thread adds what it reads; the interface thread takes at most a turn's
// worth per pass of its event loop, and asks for the next turn behind the
// work already queued. A thousand cameras answering at once therefore never
// hold the loop longer than one turn: timers, input and painting run between
// turns instead of waiting for every queued reply to be listed.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>

#include "discovery/CameraTransport.h"
#include "ports/EventLoop.h"

namespace norvane {

class ReplyInbox final : public std::enable_shared_from_this<ReplyInbox> {
 public:
  // Made shared: every turn that is asked for keeps the inbox until it ran.
  // `alive` tells whether the transport is still there; once it has gone,
  // turns hand nothing over.
  static std::shared_ptr<ReplyInbox> Make(EventLoop& loop, CameraTransport::ReplyHandler handler, std::size_t perTurn,
                                          std::weak_ptr<int> alive);

  // Receive thread: queues `replies` (in their order) and asks for a turn
  // unless one is already asked for.
  void Add(CameraTransport::ReplyBatch&& replies);

 private:
  ReplyInbox(EventLoop& loop, CameraTransport::ReplyHandler handler, std::size_t perTurn, std::weak_ptr<int> alive);
  void AskForTurn();
  // User-interface thread: hands over up to `m_perTurn` replies; asks for
  // another turn while replies are left.
  void Turn();

  EventLoop& m_loop;
  const CameraTransport::ReplyHandler m_handler;
  const std::size_t m_perTurn;
  const std::weak_ptr<int> m_alive;
  std::mutex m_mutex;
  std::deque<CameraReply> m_queue;  // guarded by m_mutex
  bool m_turnAsked = false;         // guarded by m_mutex
};

}  // namespace norvane

// Replies on their way from the receive thread to the user-interface thread.
// The thread adds what it reads; the interface thread takes them in chunks
// for at most a turn's time per pass of its event loop, and asks for the next
// turn behind the work already queued. A thousand cameras answering at once
// therefore never hold the loop longer than one turn: timers, input and
// painting run between turns instead of waiting for every queued reply to be
// listed. Repeat replies cost little and go many chunks to a turn; a new
// camera costs more (its row, its column widths, its "listed" datagram).
#pragma once

#include <chrono>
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
  // `perChunk` replies at most per call of `handler`; chunks follow each
  // other within one turn until `turnTime` has passed (zero: one chunk a turn).
  static constexpr std::chrono::microseconds kTurnTime{2000};
  static std::shared_ptr<ReplyInbox> Make(EventLoop& loop, CameraTransport::ReplyHandler handler, std::size_t perChunk,
                                          std::weak_ptr<int> alive, std::chrono::microseconds turnTime = kTurnTime);

  // Receive thread: queues `replies` (in their order) and asks for a turn
  // unless one is already asked for.
  void Add(CameraTransport::ReplyBatch&& replies);

 private:
  ReplyInbox(EventLoop& loop, CameraTransport::ReplyHandler handler, std::size_t perChunk, std::weak_ptr<int> alive,
             std::chrono::microseconds turnTime);
  void AskForTurn();
  // User-interface thread: hands over chunks until the turn's time has
  // passed; asks for another turn while replies are left.
  void Turn();
  // Takes the next chunk; `more` tells whether replies are left after it.
  CameraTransport::ReplyBatch TakeChunk(bool& more);

  EventLoop& m_loop;
  const CameraTransport::ReplyHandler m_handler;
  const std::size_t m_perChunk;
  const std::chrono::microseconds m_turnTime;
  const std::weak_ptr<int> m_alive;
  std::mutex m_mutex;
  std::deque<CameraReply> m_queue;  // guarded by m_mutex
  bool m_turnAsked = false;         // guarded by m_mutex
};

}  // namespace norvane

// Replies on their way from the receive thread to the user-interface thread.
// The thread adds what it reads; the interface thread takes them in chunks,
// for at most a turn's time on each tick of a short timer while replies wait.
// A thousand cameras answering at once therefore never hold the loop longer
// than one turn, and the turns come as timer ticks, not as posted work that
// follows posted work: Qt's loop puts a timer that has just fired behind the
// posted work, so a chain of posted turns would hold back every other timer
// (the scan's searches among them) until the replies ran out. Repeat replies
// cost little and go many chunks to a turn; a new camera costs more (its row,
// its column widths, its "listed" datagram).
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
  // How long one turn hands replies over at most, and how often turns come.
  static constexpr std::chrono::microseconds kTurnTime{2000};
  static constexpr std::chrono::milliseconds kTurnPeriod{1};

  // Made shared: the turns keep the inbox while replies wait. `perChunk`
  // replies at most per call of `handler`; chunks follow each other within a
  // turn until `turnTime` has passed (zero: one chunk a turn). Turns run on
  // the loop's timer `timerId`. `alive` tells whether the transport is still
  // there; once it has gone, turns hand nothing over.
  static std::shared_ptr<ReplyInbox> Make(EventLoop& loop, int timerId, CameraTransport::ReplyHandler handler,
                                          std::size_t perChunk, std::weak_ptr<int> alive,
                                          std::chrono::microseconds turnTime = kTurnTime);

  // Receive thread: queues `replies` (in their order) and, unless turns are
  // already running, asks the loop to start them.
  void Add(CameraTransport::ReplyBatch&& replies);

 private:
  ReplyInbox(EventLoop& loop, int timerId, CameraTransport::ReplyHandler handler, std::size_t perChunk,
             std::weak_ptr<int> alive, std::chrono::microseconds turnTime);
  // User-interface thread: starts the turns' timer.
  void StartTurns();
  // User-interface thread: hands over chunks until the turn's time has
  // passed; stops the timer once no reply waits.
  void Turn();
  // Takes the next chunk; an empty one (and the turns marked stopped) when none waits.
  CameraTransport::ReplyBatch TakeChunk();

  EventLoop& m_loop;
  const int m_timerId;
  const CameraTransport::ReplyHandler m_handler;
  const std::size_t m_perChunk;
  const std::chrono::microseconds m_turnTime;
  const std::weak_ptr<int> m_alive;
  std::mutex m_mutex;
  std::deque<CameraReply> m_queue;  // guarded by m_mutex
  bool m_turnsRunning = false;      // guarded by m_mutex: started, or asked to start
};

}  // namespace norvane

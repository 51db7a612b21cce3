// Replies on their way from the receive thread to the user-interface thread,
// in turns of bounded time (TurnInbox). A thousand cameras answering at once
// therefore never hold the loop longer than one turn, nor hold back the
// scan's own timer. Repeat replies cost little and go many chunks to a turn;
// a new camera costs more (its row, its column widths, its "listed" datagram).
#pragma once

#include "discovery/CameraReply.h"
#include "ports/TurnInbox.h"

namespace norvane {

using ReplyInbox = TurnInbox<CameraReply>;

}  // namespace norvane

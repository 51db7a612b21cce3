/*
 * Takes one upload from its first byte to the closing of the connection. While receiving, each
 * wake-up feeds what has arrived to the check, until the upload finishes, the peer stops or a
 * fault limit is reached. Conclude then tells the observer, answers where an answer is due, and
 * either moves on to closing or stalling or ends the connection. A false result from OnReadable or
 * StillWanted tells the owner that the connection can go.
 */
#include "UploadConnection.h"

#include <poll.h>
#include <sys/socket.h>

#include <array>
#include <cerrno>

#include "LenientUploadCheck.h"
#include "UploadRequestCheck.h"
#include "discovery/CameraText.h"
#include "net/SocketAddress.h"

namespace norvane::camsim {

namespace {

constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
constexpr std::string_view kOk = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
constexpr std::string_view kBadRequest = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
// Enough reads per wake-up to move an image quickly, few enough that a
// thousand busy cameras all get their turn.
constexpr int kReadsPerWakeUp = 16;

// One buffer for every connection: the simulator reads on one thread only.
std::array<std::uint8_t, 64 * 1024>& ReadBuffer() {
  // Its contents last only until the next read on any connection, so they must be used up before
  // returning to the loop.
  static std::array<std::uint8_t, 64 * 1024> buffer;
  return buffer;
}

// On an accepted socket this is the address the uploader connected to, even if the listener is
// bound to the wildcard address.
std::string DottedLocalAddress(int socket) {
  sockaddr_in local{};
  socklen_t length = sizeof local;
  ::getsockname(socket, reinterpret_cast<sockaddr*>(&local), &length);
  return FormatIpAddr(ToOctets(local.sin_addr));
}

}  // namespace

UploadConnection::UploadConnection(PollEventLoop& loop, UniqueFd socket, std::size_t camera, const CameraFaults& faults,
                                   bool lenient, Observer& observer)
    : m_loop(loop), m_socket(std::move(socket)), m_camera(camera), m_faults(faults), m_observer(observer) {
  // Filled before the check is made, since either kind of check is given it.
  m_cameraAddress = DottedLocalAddress(m_socket.Get());
  socklen_t length = sizeof m_peer;
  ::getpeername(m_socket.Get(), reinterpret_cast<sockaddr*>(&m_peer), &length);
  if (lenient) {
    m_check = std::make_unique<LenientUploadCheck>(m_cameraAddress);
  } else {
    m_check = std::make_unique<UploadRequestCheck>(m_cameraAddress);
  }
}

// A stalled connection was unwatched earlier, so Unwatch must accept a second call for the same
// socket.
UploadConnection::~UploadConnection() { m_loop.Unwatch(m_socket.Get()); }

bool UploadConnection::OnReadable() {
  switch (m_phase) {
    case Phase::kReceiving: return Receive();
    case Phase::kClosing: return Drain();
    case Phase::kStalled: return true;
  }
  return false;
}

bool UploadConnection::Receive() {
  auto& buffer = ReadBuffer();
  for (int read = 0; read < kReadsPerWakeUp; ++read) {
    const ssize_t n = ::recv(m_socket.Get(), buffer.data(), ReadLimit(buffer.size()), 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return true;
    if (n <= 0) {
      // This rejects an unfinished upload, so Conclude takes the rejected branch. At n == 0 the
      // peer has only ended its sending and may still read an answer; after an error none is
      // tried.
      m_check->EndOfStream();
      return Conclude(n == 0);
    }
    FeedCheck({buffer.data(), static_cast<std::size_t>(n)});
    if (m_check->Facts().Finished() || GaveUpAtFaultLimit()) return Conclude(true);
  }
  return true;
}

std::size_t UploadConnection::ReadLimit(std::size_t bufferSize) const {
  // A faulty camera must not take a byte beyond its limit off the connection.
  // The header is short, so a read that starts in it cannot pass the limit.
  if (!GivesUpEarly() || m_check->Facts().state != UploadState::kBody) return bufferSize;
  // With 60000 body bytes taken, at most 5536 more are read. The result does not reach 0, because
  // Receive concludes at the limit; a zero-length read would return 0 and pass for the end of the
  // stream.
  return static_cast<std::size_t>(
      std::min<std::uint64_t>(bufferSize, kFaultAfterBodyBytes - m_check->Facts().bodyBytes));
}

// kReject is left out: that fault reads the whole upload and refuses it at the end.
bool UploadConnection::GivesUpEarly() const {
  return m_faults.connection == ConnectionFault::kStall || m_faults.connection == ConnectionFault::kClose;
}

bool UploadConnection::GaveUpAtFaultLimit() const {
  return GivesUpEarly() && m_check->Facts().state == UploadState::kBody &&
         m_check->Facts().bodyBytes >= kFaultAfterBodyBytes;
}

void UploadConnection::FeedCheck(std::span<const std::uint8_t> bytes) {
  // Feed stops where the header ends, so one read may take two turns: of 1000 bytes with a
  // 300-byte header, the first uses 300 and the second gets 700. The break on 0 prevents an
  // endless loop.
  while (!bytes.empty() && !m_check->Facts().Finished() && !GaveUpAtFaultLimit()) {
    const std::size_t used = m_check->Feed(bytes);
    if (used == 0) break;
    bytes = bytes.subspan(used);
    if (m_check->WantsContinue() && !m_sentContinue && m_check->Facts().state == UploadState::kBody) {
      m_sentContinue = true;
      Send(kContinue);
    }
  }
}

// Completion is tested before the stall and close faults: a 40000-byte body finishes below the
// 65536-byte limit and is accepted even with one of them set. The last two branches are for
// uploads cut off at that limit.
bool UploadConnection::Conclude(bool peerWritable) {
  const UploadFacts& facts = m_check->Facts();
  if (facts.state == UploadState::kComplete && m_faults.connection == ConnectionFault::kReject) {
    m_observer.OnUploadFault(*this, "reject");
    Send(kBadRequest);
  } else if (facts.state == UploadState::kComplete) {
    m_observer.OnUploadAccepted(*this);
    Send(kOk);
  } else if (facts.state == UploadState::kRejected) {
    m_observer.OnUploadRejected(*this);
    if (!peerWritable) return false;
    Send(kBadRequest);
  } else if (m_faults.connection == ConnectionFault::kStall) {
    m_observer.OnUploadFault(*this, "stall");
    // Neither reads nor closes: the uploader's sends fill the window and block.
    m_loop.Unwatch(m_socket.Get());
    // OnReadable no longer runs from here; the StillWanted sweep is what ends this phase.
    m_phase = Phase::kStalled;
    return true;
  } else {
    m_observer.OnUploadFault(*this, "close");
    // Lingering for zero seconds makes the close a reset, so the uploader sees an aborted
    // connection and not an orderly end.
    const linger reset{1, 0};
    ::setsockopt(m_socket.Get(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    return false;
  }
  BeginClosing();
  return Drain();
}

void UploadConnection::Send(std::string_view text) {
  // The uploader may never read; an answer that does not fit at once is dropped.
  [[maybe_unused]] const ssize_t sent = ::send(m_socket.Get(), text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

void UploadConnection::BeginClosing() {
  ::shutdown(m_socket.Get(), SHUT_WR);
  // Only the sending side is shut, so Drain can go on reading.
  m_phase = Phase::kClosing;
  m_closingSince = SimClock::now();
}

bool UploadConnection::Drain() {
  auto& buffer = ReadBuffer();
  for (int read = 0; read < kReadsPerWakeUp; ++read) {
    const ssize_t n = ::recv(m_socket.Get(), buffer.data(), buffer.size(), 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return true;
    if (n <= 0) return false;
    m_drained += static_cast<std::uint64_t>(n);
    // This bounds a peer that keeps sending. A silent one causes no wake-up, so the time limit in
    // StillWanted covers it.
    if (m_drained > kMaxDrainBytes) return false;
  }
  return true;
}

bool UploadConnection::StillWanted(SimClock::time_point now) const {
  switch (m_phase) {
    case Phase::kReceiving: return true;
    case Phase::kClosing: return now - m_closingSince < kMaxDrainTime;
    case Phase::kStalled: {
      // A stalled camera lets go only when the uploader has gone.
      pollfd fd{m_socket.Get(), POLLRDHUP, 0};
      // With a zero timeout, 0 means no hang-up or error so far; any event, or a failed poll, ends
      // the connection.
      return ::poll(&fd, 1, 0) == 0;
    }
  }
  return false;
}

}  // namespace norvane::camsim

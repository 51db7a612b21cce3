/*
 * Sends a firmware image to one camera over TCP on a worker thread and posts each step as a
 * progress message. RunUpdate resets the counters and calls SendImage, which connects, fills a
 * gather with chunks and lets SendGathered push them out; ChunkSent turns each chunk the kernel
 * took whole into percentage and trace. On success the open socket and the listener registration
 * pass to ListenWriteProgress; on failure RunUpdate gives both up and posts the reason. The
 * destructor reaches a running upload only through m_stopping and m_stop.
 */
#include "update/BrellUpdater.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "net/SocketAddress.h"
#include "update/UploadRequest.h"

namespace norvane {

CBrellUpdater::CBrellUpdater(const UploadTarget& target, std::shared_ptr<const FirmwareImage> image,
                             ProgressListener* listener, UpdateTimeouts timeouts, UpdateBackend::Post post, Debug debug)
    : m_nSlot(target.slot),
      m_nRow(target.row),
      m_address(target.address),
      m_nPort(target.port),
      m_image(std::move(image)),
      m_listener(listener),
      m_timeouts(timeouts),
      m_post(std::move(post)),
      m_debug(std::move(debug)),
      m_stop(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      m_progressWake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

CBrellUpdater::~CBrellUpdater() {
  // Set before the event is written, so that a thread woken by m_stop already sees the flag and
  // ends without posting a failure.
  m_stopping = true;
  const std::uint64_t one = 1;
  // Nothing reads this event back, so it stays readable and ends every later poll at once too.
  [[maybe_unused]] ssize_t n = ::write(m_stop.Get(), &one, sizeof one);
  if (m_thread.joinable()) m_thread.join();
}

// Call at most once: assigning over a thread that is still joinable terminates the program.
void CBrellUpdater::Start() {
  try {
    m_thread = std::thread(&CBrellUpdater::RunUpdate, this);
  } catch (const std::system_error& e) {
    // No thread, no upload: the camera ends in "Fail" like any that cannot be reached.
    Trace("[%s] Update Thread Create Failed (%s) \n", m_address.c_str(), e.what());
    PostProgress(UpdateState::kFail, 0, "no thread for the upload");
  }
}

namespace {

// The format was checked where the arguments were given: Trace and AppendTrace.
__attribute__((format(printf, 2, 0))) void AppendFormatted(std::string& texts, const char* format, va_list args) {
  // A text longer than 511 characters is cut here, not overrun.
  char text[512];
  std::vsnprintf(text, sizeof text, format, args);
  texts += text;
}

}  // namespace

void CBrellUpdater::Trace(const char* format, ...) {
  if (!m_debug) return;
  std::string text;
  va_list args;
  va_start(args, format);
  AppendFormatted(text, format, args);
  va_end(args);
  m_debug(text);
}

void CBrellUpdater::AppendTrace(std::string& texts, const char* format, ...) {
  if (!m_debug) return;
  va_list args;
  va_start(args, format);
  AppendFormatted(texts, format, args);
  va_end(args);
}

void CBrellUpdater::PostProgress(UpdateState state, int percent, std::string reason) {
  // Once the destructor has begun nothing more is posted, not even the final "fail".
  if (!m_stopping) m_post(UpdateProgressMsg{state, m_nSlot, m_nRow, percent, std::move(reason)});
}

std::string CBrellUpdater::OverLimitReason() const {
  char seconds[32];
  // %g drops trailing zeros: a limit of 90 s reads "90", one of 1.5 s reads "1.5".
  std::snprintf(seconds, sizeof seconds, "%g", std::chrono::duration<double>(m_timeouts.writeLimit).count());
  return std::string(m_confirmed ? "the write" : "the upload") + " did not end within " + seconds + " s";
}

void CBrellUpdater::RunUpdate() {
  m_nPercent = 0;
  // The reason that stands when SendGathered fails on a stall or a socket error; a failed
  // connection and the overall limit replace it.
  m_failReason = "the upload broke off";
  m_confirmed = false;
  m_limitAt = std::chrono::steady_clock::time_point::max();
  m_nSent = 0;
  m_chunksSent = 0;
  m_contentSent = 0;
  PostProgress(UpdateState::kUpload, 0);
  if (SendImage()) {
    ListenWriteProgress();
    return;
  }
  if (!m_stopping) Trace("[%s] File Index :%d FAIL !! \n", m_address.c_str(), 0);
  // SendImage may have registered with the listener before its last bytes failed to leave, and
  // that callback holds a pointer to this uploader.
  UnwatchProgress();
  m_socket.Reset();
  PostProgress(UpdateState::kFail, m_nPercent, m_failReason);
}

bool CBrellUpdater::WaitForSocket(short events, std::chrono::milliseconds timeout) {
  pollfd fds[2] = {{m_socket.Get(), events, 0}, {m_stop.Get(), POLLIN, 0}};
  // A fixed deadline, so a signal that interrupts poll does not start the time-out again. A zero
  // or negative time-out returns false without polling.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                            std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    const int ready = ::poll(fds, 2, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    // Stop wins over a ready socket. An error or hang-up on the socket counts as ready; the
    // caller's next socket call then finds it.
    if (ready <= 0 || fds[1].revents != 0) return false;
    return true;
  }
}

bool CBrellUpdater::Connect() {
  m_socket.Reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP));
  if (!m_socket) return false;
  in_addr address{};
  // Only a dotted IPv4 address passes; no name is looked up.
  if (::inet_pton(AF_INET, m_address.c_str(), &address) != 1) {
    Trace("CBrellUpdater::Connect DNS address resolve error\n");
    return false;
  }
  sockaddr_in camera{};
  camera.sin_family = AF_INET;
  camera.sin_port = htons(m_nPort);
  camera.sin_addr = address;
  if (::connect(m_socket.Get(), reinterpret_cast<const sockaddr*>(&camera), sizeof camera) != 0) {
    if (errno != EINPROGRESS || !WaitForSocket(POLLOUT, m_timeouts.connect)) {
      m_socket.Reset();
      return false;
    }
    // Writable only means that the attempt has ended; SO_ERROR tells whether it succeeded.
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(m_socket.Get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
      m_socket.Reset();
      return false;
    }
  }
  return true;
}

bool CBrellUpdater::ReportUploadProgress(std::int64_t total, std::int64_t sent) {
  // 100 % is the camera's word, not the kernel's (ConfirmUpload); header and
  // trailer count, so the bytes alone would pass 100 early.
  const int percent = std::min(UploadPercent(total, sent), 99);
  // Posts only on a rise: at 41, another 41 is dropped and 42 goes out, so many small chunks do
  // not flood the window.
  if (m_nPercent >= percent) return false;
  m_nPercent = percent;
  PostProgress(UpdateState::kUpload, percent);
  return true;
}

bool CBrellUpdater::SendImage() {
  const std::string header = BuildUploadHeader(m_address, m_image->bytes.size(), m_image->fileName);
  if (header.empty() || !Connect()) {
    m_failReason = "no connection to the camera";
    return false;
  }
  // The limit starts once connected, so time spent connecting does not count against it.
  m_limitAt = std::chrono::steady_clock::now() + m_timeouts.writeLimit;
  UploadStream stream(header, m_image->bytes);
  Trace("[%s] Html Header Post : File Size=%d \n", m_address.c_str(), static_cast<int>(stream.HeadSize()));
  // The chunks leave as cameras expect them, byte for byte, but many to a system call.
  ChunkGather gather;
  UploadChunk next = stream.NextChunk();
  // A chunk that the full gather refuses stays in `next` and opens the following round, which is
  // why SendGathered must empty the gather before it returns true.
  while (next.Size() > 0) {
    while (next.Size() > 0 && gather.Add(next)) next = stream.NextChunk();
    // A camera may report write progress as soon as it has the last byte, which
    // can be before sendmsg returns; reports that come before the listener
    // knows this uploader would be lost.
    if (next.Size() == 0) WatchProgress();
    if (!SendGathered(gather, stream.ContentSize())) return false;
  }
  Trace("[%s] Last File Data FINISH!!! ::::  %d, %d\n", m_address.c_str(), m_chunksSent - 1, 0);
  // The camera sees the end of the request as if the connection had closed,
  // and its answer can still be read.
  ::shutdown(m_socket.Get(), SHUT_WR);
  return true;
}

bool CBrellUpdater::SendGathered(ChunkGather& gather, std::size_t contentSize) {
  while (!gather.Empty()) {
    if (m_stopping) return false;
    const std::span<const iovec> pieces = gather.Pending();
    msghdr message{};
    message.msg_iov = const_cast<iovec*>(pieces.data());  // sendmsg only reads them
    message.msg_iovlen = pieces.size();
    // MSG_NOSIGNAL turns a connection the camera has closed into an error here instead of a
    // SIGPIPE that would end the process.
    const ssize_t r = ::sendmsg(m_socket.Get(), &message, MSG_NOSIGNAL);
    // Saved at once, because the calls below can change errno before it is tested or traced.
    const int error = errno;
    if (r > 0) {
      std::string texts;  // one call to the debug sink per system call, not one per chunk
      // A send may stop inside a chunk; that chunk stays pending and is counted only when its last
      // byte is taken.
      for (std::size_t size : gather.Consume(static_cast<std::size_t>(r))) ChunkSent(size, contentSize, texts);
      // Without a debug sink AppendTrace adds nothing, so this test also keeps an empty m_debug
      // from being called.
      if (!texts.empty()) m_debug(texts);
      continue;
    }
    if (r < 0 && error == EINTR) continue;
    if (r < 0 && (error == EAGAIN || error == EWOULDBLOCK)) {
      // The camera is not taking data: give it the stall time-out, no longer,
      // and never beyond the overall limit.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_limitAt - std::chrono::steady_clock::now());
      // Each wait gets the full stall time-out again, so a slow camera goes on as long as it takes
      // something. Past the limit `left` is not positive and the wait fails at once.
      if (WaitForSocket(POLLOUT, std::min(m_timeouts.sendStall, left))) continue;
      if (m_stopping) return false;
      // Asked after the stop and before the stall, since a failed wait looks the same for all
      // three.
      if (std::chrono::steady_clock::now() >= m_limitAt) {
        Trace("[%s] Upload Over Its Time Limit, break !!! \n", m_address.c_str());
        m_failReason = OverLimitReason();
        return false;
      }
      Trace("[%s] Send Data Stalled, break !!! \n", m_address.c_str());
    } else {
      Trace("Send Data -1 break !!! \n");
    }
    if (m_chunksSent == 0) {
      Trace("[%s] HTML POST SEND ERROR(%s) \n", m_address.c_str(), std::strerror(error));
    } else {
      Trace("[%s] while Data Send Error \n", m_address.c_str());
    }
    return false;
  }
  return true;
}

void CBrellUpdater::ChunkSent(std::size_t size, std::size_t contentSize, std::string& texts) {
  m_nSent += static_cast<std::int64_t>(size);
  ReportUploadProgress(static_cast<std::int64_t>(m_image->bytes.size()), m_nSent);
  if (m_chunksSent == 0) {
    AppendTrace(texts, "[%s] Content Data : File  ContentSize = %d \n", m_address.c_str(),
                static_cast<int>(contentSize));
  } else {
    // Index and Pos count from the first chunk after the head: that one shows 0 and 0, and if it
    // held 1000 bytes the next shows 1 and 1000. Both counters therefore advance only after the
    // trace.
    AppendTrace(texts, "[%s] Send Data : Index = %d, CRC=%d, Len=%d Pos=%d \n", m_address.c_str(), m_chunksSent - 1, 0,
                static_cast<int>(size), static_cast<int>(m_contentSent));
    m_contentSent += size;
  }
  ++m_chunksSent;
}

}  // namespace norvane

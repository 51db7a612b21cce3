#include "update/BrellUpdater.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "net/SocketAddress.h"
#include "update/UploadRequest.h"

namespace norvane {

CBrellUpdater::CBrellUpdater(const UploadTarget& target, std::shared_ptr<const FirmwareImage> image,
                             ProgressListener* listener, UpdateTimeouts timeouts, UpdateBackend::Post post,
                             Debug debug)
    : m_nSlot(target.slot),
      m_nRow(target.row),
      m_szAddress(target.address),
      m_nPort(target.port),
      m_image(std::move(image)),
      m_listener(listener),
      m_timeouts(timeouts),
      m_post(std::move(post)),
      m_debug(std::move(debug)),
      m_stop(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

CBrellUpdater::~CBrellUpdater() {
  m_stopping = true;
  const std::uint64_t one = 1;
  [[maybe_unused]] ssize_t n = ::write(m_stop.Get(), &one, sizeof one);
  {
    std::lock_guard lock(m_progressMutex);
    m_progressArrived.notify_all();
  }
  if (m_hThread.joinable()) m_hThread.join();
}

void CBrellUpdater::Start() { m_hThread = std::thread(&CBrellUpdater::RunUpdate, this); }

void CBrellUpdater::Trace(const char* format, ...) {
  if (!m_debug) return;
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  m_debug(text);
}

void CBrellUpdater::PostProgress(int state, int percent) {
  if (!m_stopping) m_post(UpdateProgressMsg{state, m_nSlot, m_nRow, percent});
}

void CBrellUpdater::RunUpdate() {
  m_nPercent = 0;
  m_nSent = 0;
  PostProgress(UPDATE_STATE_UPLOAD, 0);
  if (SendImage()) {
    ListenWriteProgress();
    return;
  }
  if (!m_stopping) Trace("[%s] File Index :%d FAIL !! \n", m_szAddress.c_str(), 0);
  m_socket.Reset();
  PostProgress(UPDATE_STATE_FAIL, m_nPercent);
}

bool CBrellUpdater::WaitForSocket(short events, std::chrono::milliseconds timeout) {
  pollfd fds[2] = {{m_socket.Get(), events, 0}, {m_stop.Get(), POLLIN, 0}};
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    const int ready = ::poll(fds, 2, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || fds[1].revents != 0) return false;
    return true;
  }
}

bool CBrellUpdater::Connect() {
  m_socket.Reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP));
  if (!m_socket) return false;
  in_addr address{};
  if (::inet_pton(AF_INET, m_szAddress.c_str(), &address) != 1) {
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
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(m_socket.Get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
      m_socket.Reset();
      return false;
    }
  }
  return true;
}

std::size_t CBrellUpdater::SendData(std::span<const std::uint8_t> bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t r = ::send(m_socket.Get(), bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (r > 0) {
      sent += static_cast<std::size_t>(r);
      continue;
    }
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // The camera is not taking data: give it the stall time-out, no longer.
      if (WaitForSocket(POLLOUT, m_timeouts.sendStall)) continue;
      if (!m_stopping) Trace("[%s] Send Data Stalled, break !!! \n", m_szAddress.c_str());
      break;
    }
    Trace("Send Data -1 break !!! \n");
    break;
  }
  return sent;
}

bool CBrellUpdater::ReportUploadProgress(std::int64_t total, std::int64_t sent) {
  const int percent = UploadPercent(total, sent);
  if (m_nPercent >= percent) return false;
  m_nPercent = percent;
  PostProgress(UPDATE_STATE_UPLOAD, percent);
  return true;
}

bool CBrellUpdater::SendImage() {
  const std::string header = BuildUploadHeader(m_szAddress, m_image->bytes.size(), m_image->fileName);
  if (header.empty() || !Connect()) return false;
  UploadStream stream(header, m_image->bytes);
  const auto imageSize = static_cast<std::int64_t>(m_image->bytes.size());

  Trace("[%s] Html Header Post : File Size=%d \n", m_szAddress.c_str(), static_cast<int>(stream.HeadSize()));
  const std::span<const std::uint8_t> head = stream.Next();
  if (SendData(head) < head.size()) {
    Trace("[%s] HTML POST SEND ERROR(%s) \n", m_szAddress.c_str(), std::strerror(errno));
    return false;
  }
  m_nSent += static_cast<std::int64_t>(head.size());
  ReportUploadProgress(imageSize, m_nSent);

  Trace("[%s] Content Data : File  ContentSize = %d \n", m_szAddress.c_str(),
        static_cast<int>(stream.ContentSize()));
  std::size_t position = 0;
  int index = 0;
  for (std::span<const std::uint8_t> chunk = stream.Next(); !chunk.empty(); chunk = stream.Next()) {
    if (SendData(chunk) < chunk.size()) {
      Trace("[%s] while Data Send Error \n", m_szAddress.c_str());
      return false;
    }
    m_nSent += static_cast<std::int64_t>(chunk.size());
    ReportUploadProgress(imageSize, m_nSent);
    Trace("[%s] Send Data : Index = %d, CRC=%d, Len=%d Pos=%d \n", m_szAddress.c_str(), index, 0,
          static_cast<int>(chunk.size()), static_cast<int>(position));
    ++index;
    position += chunk.size();
  }
  Trace("[%s] Last File Data FINISH!!! ::::  %d, %d\n", m_szAddress.c_str(), index, 0);
  m_socket.Reset();  // the camera's answer is never read
  return true;
}

void CBrellUpdater::ListenWriteProgress() {
  if (m_listener == nullptr || !m_listener->IsListening()) {
    // The batch could not open the progress port and has told the operator.
    PostProgress(UPDATE_STATE_FAIL, m_nPercent);
    return;
  }
  in_addr camera{};
  ::inet_pton(AF_INET, m_szAddress.c_str(), &camera);
  m_listener->Register(camera.s_addr, [this](std::int8_t percent) {
    std::lock_guard lock(m_progressMutex);
    m_progress.push_back(percent);
    m_progressArrived.notify_one();
  });
  PostProgress(UPDATE_STATE_WAIT, m_nPercent);

  bool finished = false;
  bool timedOut = false;
  while (!finished && !timedOut) {
    std::int8_t b = 0;
    {
      // The listener calls into this uploader while holding its own lock, so
      // this lock is never held while calling the listener (no lock-order cycle).
      std::unique_lock lock(m_progressMutex);
      const bool arrived = m_progressArrived.wait_for(
          lock, m_timeouts.writeProgress, [this] { return m_stopping || !m_progress.empty(); });
      if (m_stopping) break;
      if (!arrived) {
        timedOut = true;
        continue;
      }
      b = m_progress.front();
      m_progress.pop_front();
    }
    Trace("buf[0]->[%d] \n", b);
    if (b < 100) {
      m_nPercent = b;
      PostProgress(UPDATE_STATE_WRITING, b);
    } else {
      finished = true;
    }
  }
  m_listener->Unregister(camera.s_addr);
  if (timedOut) {
    Trace("[%s] Write Progress Timeout FAIL !! \n", m_szAddress.c_str());
    PostProgress(UPDATE_STATE_FAIL, m_nPercent);
    return;
  }
  if (!finished) return;
  m_nPercent = 100;
  PostProgress(UPDATE_STATE_WRITING, 100);
  PostProgress(UPDATE_STATE_FINISH, 100);
}

}  // namespace norvane

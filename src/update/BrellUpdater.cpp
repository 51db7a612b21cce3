#include "update/BrellUpdater.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <climits>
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
      m_stop(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      m_progressWake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

CBrellUpdater::~CBrellUpdater() {
  m_stopping = true;
  const std::uint64_t one = 1;
  [[maybe_unused]] ssize_t n = ::write(m_stop.Get(), &one, sizeof one);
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
  // The camera sees the end of the request as if the connection had closed,
  // and its answer can still be read.
  ::shutdown(m_socket.Get(), SHUT_WR);
  return true;
}

void CBrellUpdater::ListenWriteProgress() {
  if (m_listener == nullptr || !m_listener->IsListening()) {
    // The batch could not open the progress port and has told the operator.
    m_socket.Reset();
    PostProgress(UPDATE_STATE_FAIL, m_nPercent);
    return;
  }
  in_addr camera{};
  ::inet_pton(AF_INET, m_szAddress.c_str(), &camera);
  m_listener->Register(camera.s_addr, [this](std::int8_t percent) {
    // The listener calls this while holding its own lock, so the uploader never
    // holds m_progressMutex while calling the listener (no lock-order cycle).
    {
      std::lock_guard lock(m_progressMutex);
      m_progress.push_back(percent);
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(m_progressWake.Get(), &one, sizeof one);
  });
  PostProgress(UPDATE_STATE_WAIT, m_nPercent);
  const WaitEnd end = WaitForCamera();
  m_listener->Unregister(camera.s_addr);
  m_socket.Reset();
  switch (end) {
    case WaitEnd::kFinished:
      m_nPercent = 100;
      PostProgress(UPDATE_STATE_WRITING, 100);
      PostProgress(UPDATE_STATE_FINISH, 100);
      return;
    case WaitEnd::kTimedOut:
      Trace("[%s] Write Progress Timeout FAIL !! \n", m_szAddress.c_str());
      PostProgress(UPDATE_STATE_FAIL, m_nPercent);
      return;
    case WaitEnd::kRefused: PostProgress(UPDATE_STATE_FAIL, m_nPercent); return;
    case WaitEnd::kStopped: return;
  }
}

CBrellUpdater::WaitEnd CBrellUpdater::WaitForCamera() {
  CameraAnswer answer;
  auto deadline = std::chrono::steady_clock::now() + m_timeouts.writeProgress;
  for (;;) {
    if (m_stopping) return WaitEnd::kStopped;
    for (const std::int8_t b : TakeProgress()) {
      Trace("buf[0]->[%d] \n", b);
      if (b >= 100) return WaitEnd::kFinished;
      m_nPercent = b;
      PostProgress(UPDATE_STATE_WRITING, b);
      deadline = std::chrono::steady_clock::now() + m_timeouts.writeProgress;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return WaitEnd::kTimedOut;
    // Once the answer is settled the socket is closed, and poll passes over a negative descriptor.
    pollfd fds[3] = {{m_stop.Get(), POLLIN, 0}, {m_progressWake.Get(), POLLIN, 0}, {m_socket.Get(), POLLIN, 0}};
    const int ready = ::poll(fds, 3, static_cast<int>(std::min<std::chrono::milliseconds::rep>(left.count(), INT_MAX)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) {
      Trace("[%s] Wait For Camera Error(%s) \n", m_szAddress.c_str(), std::strerror(errno));
      return WaitEnd::kTimedOut;
    }
    if (fds[0].revents != 0) return WaitEnd::kStopped;
    if (fds[1].revents != 0) {
      std::uint64_t count = 0;
      [[maybe_unused]] ssize_t n = ::read(m_progressWake.Get(), &count, sizeof count);
    }
    if (fds[2].revents != 0) {
      ReadAnswer(answer);
      if (answer.Result() == CameraAnswer::Outcome::kPending) continue;
      if (NoteAnswer(answer)) return WaitEnd::kRefused;
      m_socket.Reset();  // nothing more to read; the write progress decides
    }
  }
}

std::deque<std::int8_t> CBrellUpdater::TakeProgress() {
  std::lock_guard lock(m_progressMutex);
  return std::exchange(m_progress, {});
}

void CBrellUpdater::ReadAnswer(CameraAnswer& answer) {
  char buffer[CameraAnswer::kMaxBytes];
  while (answer.Result() == CameraAnswer::Outcome::kPending) {
    const ssize_t n = ::recv(m_socket.Get(), buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) {
      answer.Take({buffer, static_cast<std::size_t>(n)});
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    answer.End();  // closed by the camera, or reset
  }
}

bool CBrellUpdater::NoteAnswer(const CameraAnswer& answer) {
  switch (answer.Result()) {
    case CameraAnswer::Outcome::kAccepted:
    case CameraAnswer::Outcome::kRefused:
      Trace("[%s] Camera Answered : %s \n", m_szAddress.c_str(), answer.StatusLine().c_str());
      return answer.Result() == CameraAnswer::Outcome::kRefused;
    case CameraAnswer::Outcome::kNoStatus:
      Trace("[%s] Camera Answer Without Status Line \n", m_szAddress.c_str());
      return false;
    case CameraAnswer::Outcome::kNothing:
      // Some cameras answer only once they have written the image, or never.
      Trace("[%s] Camera Closed Without Answer \n", m_szAddress.c_str());
      return false;
    case CameraAnswer::Outcome::kPending: break;
  }
  return false;
}

}  // namespace norvane

// CBrellUpdater, the wait after the upload: the camera's write progress from
// the batch's listener and, on the side, the camera's HTTP answer.
#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "update/BrellUpdater.h"

namespace norvane {

void CBrellUpdater::WatchProgress() {
  if (m_watching || m_listener == nullptr || !m_listener->IsListening()) return;
  in_addr camera{};
  ::inet_pton(AF_INET, m_address.c_str(), &camera);
  m_camera = camera.s_addr;
  m_listener->Register(m_camera, [this](std::int8_t percent) {
    // The listener calls this while holding its own lock, so the uploader never
    // holds m_progressMutex while calling the listener (no lock-order cycle).
    {
      std::lock_guard lock(m_progressMutex);
      m_progress.push_back(percent);
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(m_progressWake.Get(), &one, sizeof one);
  });
  m_watching = true;
}

void CBrellUpdater::UnwatchProgress() {
  if (!m_watching) return;
  m_listener->Unregister(m_camera);
  m_watching = false;
}

void CBrellUpdater::ListenWriteProgress() {
  if (!m_watching) {
    // The batch could not open the progress port and has told the operator.
    m_socket.Reset();
    PostProgress(UpdateState::kFail, m_nPercent, "no write-progress port");
    return;
  }
  PostProgress(UpdateState::kWait, m_nPercent);
  const WaitEnd end = WaitForCamera();
  UnwatchProgress();
  m_socket.Reset();
  switch (end) {
    case WaitEnd::kFinished:
      m_nPercent = 100;
      PostProgress(UpdateState::kWriting, 100);
      PostProgress(UpdateState::kFinish, 100);
      return;
    case WaitEnd::kTimedOut:
      Trace("[%s] Write Progress Timeout FAIL !! \n", m_address.c_str());
      PostProgress(UpdateState::kFail, m_nPercent, "no write progress from the camera");
      return;
    case WaitEnd::kRefused: PostProgress(UpdateState::kFail, m_nPercent, "the camera refused the upload"); return;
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
      PostProgress(UpdateState::kWriting, b);
      deadline = std::chrono::steady_clock::now() + m_timeouts.writeProgress;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return WaitEnd::kTimedOut;
    // Once the answer is settled the socket is closed, and poll passes over a negative descriptor.
    pollfd fds[3] = {{m_stop.Get(), POLLIN, 0}, {m_progressWake.Get(), POLLIN, 0}, {m_socket.Get(), POLLIN, 0}};
    const int ready = ::poll(fds, 3, static_cast<int>(std::min<std::chrono::milliseconds::rep>(left.count(), INT_MAX)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) {
      Trace("[%s] Wait For Camera Error(%s) \n", m_address.c_str(), std::strerror(errno));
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
      Trace("[%s] Camera Answered : %s \n", m_address.c_str(), answer.StatusLine().c_str());
      return answer.Result() == CameraAnswer::Outcome::kRefused;
    case CameraAnswer::Outcome::kNoStatus:
      Trace("[%s] Camera Answer Without Status Line \n", m_address.c_str());
      return false;
    case CameraAnswer::Outcome::kNothing:
      // Some cameras answer only once they have written the image, or never.
      Trace("[%s] Camera Closed Without Answer \n", m_address.c_str());
      return false;
    case CameraAnswer::Outcome::kPending: break;
  }
  return false;
}

}  // namespace norvane

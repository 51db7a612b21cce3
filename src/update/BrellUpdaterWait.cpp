// CBrellUpdater, the wait after the upload: the camera's confirmation that it
// has the whole request, its write progress from the batch's listener and, on
// the side, its HTTP answer.
#include <arpa/inet.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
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
    case WaitEnd::kBrokeOff:
      Trace("[%s] Upload Broke Off FAIL !! \n", m_address.c_str());
      PostProgress(UpdateState::kFail, m_nPercent, "the upload broke off");
      return;
    case WaitEnd::kOverLimit:
      Trace("[%s] Write Over Its Time Limit FAIL !! \n", m_address.c_str());
      PostProgress(UpdateState::kFail, m_nPercent, OverLimitReason());
      return;
    case WaitEnd::kRefused: PostProgress(UpdateState::kFail, m_nPercent, "the camera refused the upload"); return;
    case WaitEnd::kStopped: return;
  }
}

void CBrellUpdater::ConfirmUpload(const char* how) {
  m_confirmed = true;
  m_nPercent = 100;
  Trace("[%s] Camera Took The Upload (%s) \n", m_address.c_str(), how);
  PostProgress(UpdateState::kUpload, 100);
  PostProgress(UpdateState::kWait, 100);
}

std::optional<int> CBrellUpdater::UnacknowledgedBytes() const {
  int queued = 0;
  if (::ioctl(m_socket.Get(), SIOCOUTQ, &queued) != 0) return std::nullopt;
  return queued;
}

namespace {

// How often an unconfirmed upload looks whether the camera has acknowledged
// more of what is queued for it.
constexpr std::chrono::milliseconds kQueueLook{100};

}  // namespace

CBrellUpdater::WaitEnd CBrellUpdater::WaitForCamera() {
  using Clock = std::chrono::steady_clock;
  CameraAnswer answer;
  bool answerNoted = false;
  auto progressDeadline = Clock::now() + m_timeouts.writeProgress;
  // Until the camera confirms the upload, the bytes still queued for it must
  // keep leaving: the stall clock starts again whenever fewer are left. When
  // none are left, its kernel has everything and the camera may take its time
  // to answer or report, as long as the write-progress time-out.
  std::optional<int> queued = UnacknowledgedBytes();
  Clock::time_point lastTaken = Clock::now();
  for (;;) {
    if (m_stopping) return WaitEnd::kStopped;
    for (const std::int8_t b : TakeProgress()) {
      if (!m_confirmed) ConfirmUpload("write progress");
      Trace("buf[0]->[%d] \n", b);
      if (b >= 100) return WaitEnd::kFinished;
      // The percentage is a signed byte on the wire: values of 128 and more read negative.
      m_nPercent = b;
      PostProgress(UpdateState::kWriting, m_nPercent);
      progressDeadline = Clock::now() + m_timeouts.writeProgress;
    }
    const Clock::time_point now = Clock::now();
    if (now >= m_limitAt) return WaitEnd::kOverLimit;
    bool stillSending = false;  // bytes are queued that the camera has not taken
    if (!m_confirmed && m_socket) {
      const std::optional<int> left = UnacknowledgedBytes();
      if (left && queued && *left < *queued) lastTaken = now;
      queued = left;
      stillSending = queued && *queued > 0;
      if (stillSending && now - lastTaken >= m_timeouts.sendStall) return WaitEnd::kBrokeOff;
    }
    // A camera cannot report writing an image it does not have yet: the
    // write-progress clock runs once its kernel has every byte.
    if (stillSending) progressDeadline = now + m_timeouts.writeProgress;
    if (now >= progressDeadline) return WaitEnd::kTimedOut;
    auto wakeAt = std::min(progressDeadline, m_limitAt);
    if (!m_confirmed && m_socket) wakeAt = std::min(wakeAt, now + kQueueLook);
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(wakeAt - now);
    // Once the connection is done with, the socket is closed, and poll passes over a negative descriptor.
    pollfd fds[3] = {{m_stop.Get(), POLLIN, 0}, {m_progressWake.Get(), POLLIN, 0}, {m_socket.Get(), POLLIN, 0}};
    const int ready = ::poll(fds, 3,
                             static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(wait.count(), 0, INT_MAX)));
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
    if (fds[2].revents == 0) continue;
    const ConnectionState connection = ReadAnswer(answer);
    if (!answerNoted && answer.Result() != CameraAnswer::Outcome::kPending) {
      answerNoted = true;
      if (NoteAnswer(answer)) return WaitEnd::kRefused;
      if (answer.Result() == CameraAnswer::Outcome::kAccepted && !m_confirmed) ConfirmUpload("its answer");
    }
    switch (connection) {
      case ConnectionState::kOpen:
        // A camera that has answered and confirmed has nothing more to say; the write progress decides.
        if (m_confirmed && answerNoted) m_socket.Reset();
        break;
      case ConnectionState::kClosed:
        // A camera that closes before it has read every byte resets the
        // connection instead; one that closes cleanly has acknowledged all.
        if (!m_confirmed) {
          if (UnacknowledgedBytes().value_or(1) != 0) return WaitEnd::kBrokeOff;
          ConfirmUpload("its close");
        }
        m_socket.Reset();
        break;
      case ConnectionState::kReset:
        if (!m_confirmed) return WaitEnd::kBrokeOff;
        m_socket.Reset();
        break;
    }
  }
}

std::deque<std::int8_t> CBrellUpdater::TakeProgress() {
  std::lock_guard lock(m_progressMutex);
  return std::exchange(m_progress, {});
}

CBrellUpdater::ConnectionState CBrellUpdater::ReadAnswer(CameraAnswer& answer) {
  char buffer[CameraAnswer::kMaxBytes];
  // Bounded, so a camera that keeps sending cannot hold the wait away from its deadlines.
  for (int reads = 0; reads < 64; ++reads) {
    const ssize_t n = ::recv(m_socket.Get(), buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) {
      answer.Take({buffer, static_cast<std::size_t>(n)});
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return ConnectionState::kOpen;
    answer.End();
    return n == 0 ? ConnectionState::kClosed : ConnectionState::kReset;
  }
  return ConnectionState::kOpen;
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

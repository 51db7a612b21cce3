// One camera's firmware update, run on a dedicated thread: POST the image as a
// multipart form, then follow the camera's write progress until it reports 100 %,
// while the camera's HTTP answer is read on the side (a refusal ends the
// update at once). Every phase is posted to the main window; every path ends
// in "finish" or "fail", time-outs and the overall write limit included, so no
// update can hang.
//
// The kernel takes the last bytes long before a camera has read them, so the
// upload shows at most 99 % until the camera confirms that it has the whole
// request: by its HTTP answer, by closing the connection cleanly once it has
// every byte, or by its first write report. Only then is 100 % posted, which
// is what sends the camera the update-complete command. A camera that takes
// no more of the bytes still queued for it ends "the upload broke off".
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>

#include "net/UniqueFd.h"
#include "update/CameraAnswer.h"
#include "update/ChunkGather.h"
#include "update/ProgressListener.h"
#include "update/UpdateBackend.h"

namespace norvane {

class CBrellUpdater final : public UploadJob {
 public:
  using Debug = std::function<void(std::string_view)>;

  // `listener` may be null or not listening: the update then fails where it
  // would start waiting for the camera's write progress.
  CBrellUpdater(const UploadTarget& target, std::shared_ptr<const FirmwareImage> image, ProgressListener* listener,
                UpdateTimeouts timeouts, UpdateBackend::Post post, Debug debug);
  // Stops the work (closing the connection, leaving the wait) and joins the thread.
  ~CBrellUpdater() override;

  void Start();

  const int m_nSlot;
  const int m_nRow;

 private:
  void RunUpdate();
  bool SendImage();
  bool Connect();
  // Sends everything `gather` holds, in as few system calls as the socket allows.
  bool SendGathered(ChunkGather& gather, std::size_t contentSize);
  // One chunk was taken whole by the kernel: counts it, posts the percentage
  // and adds its trace to `texts`.
  void ChunkSent(std::size_t size, std::size_t contentSize, std::string& texts);
  bool ReportUploadProgress(std::int64_t total, std::int64_t sent);
  // The camera has the whole request: 100 %, then "Wait..". `how` is for the trace.
  void ConfirmUpload(const char* how);
  // Has the listener hand this camera's write progress to the uploader, or
  // stops it; watching needs a listener that listens.
  void WatchProgress();
  void UnwatchProgress();
  void ListenWriteProgress();
  enum class WaitEnd { kFinished, kRefused, kTimedOut, kBrokeOff, kOverLimit, kStopped };
  // Waits for the camera to confirm the upload and for its write progress,
  // reading its answer on the side, until one of them ends the wait.
  WaitEnd WaitForCamera();
  std::deque<std::int8_t> TakeProgress();
  enum class ConnectionState { kOpen, kClosed, kReset };
  // Reads what the camera has sent so far into `answer` (a bounded amount per
  // call); once the answer is settled the rest is read and dropped.
  ConnectionState ReadAnswer(CameraAnswer& answer);
  // Traces a settled answer; true when it refuses the upload.
  bool NoteAnswer(const CameraAnswer& answer);
  // Bytes sent on the connection that the camera has not acknowledged (the
  // closing FIN counts as one); nothing when the kernel cannot tell.
  std::optional<int> UnacknowledgedBytes() const;
  // Why the overall limit ended the update, in the operator's words.
  std::string OverLimitReason() const;
  void PostProgress(UpdateState state, int percent, std::string reason = {});
  // Waits until the socket is ready for `events`; false on time-out or stop.
  bool WaitForSocket(short events, std::chrono::milliseconds timeout);
  // One text to the debug sink.
  // printf-style; the compiler checks the arguments against the format.
  void Trace(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Adds a text to `texts`, for the debug sink to get in one call with others.
  void AppendTrace(std::string& texts, const char* format, ...) __attribute__((format(printf, 3, 4)));

  const std::string m_address;
  const std::uint16_t m_nPort;
  const std::shared_ptr<const FirmwareImage> m_image;
  ProgressListener* const m_listener;
  const UpdateTimeouts m_timeouts;
  const UpdateBackend::Post m_post;
  const Debug m_debug;

  int m_nPercent = 0;
  std::string m_failReason;  // why the upload failed, for the batch's report
  bool m_confirmed = false;  // the camera has confirmed that it has the whole request
  // The first byte's time plus the write limit: no update of this camera goes past it.
  std::chrono::steady_clock::time_point m_limitAt = std::chrono::steady_clock::time_point::max();
  std::int64_t m_nSent = 0;
  int m_chunksSent = 0;           // the first segment counts as one
  std::size_t m_contentSent = 0;  // bytes after the first segment
  UniqueFd m_socket;
  UniqueFd m_stop;  // readable once the uploader is being destroyed
  std::atomic<bool> m_stopping{false};

  // Write percentages the listener hands over, taken by the thread; the
  // listener also signals m_progressWake, so the thread can wait on it
  // together with the camera's connection and m_stop.
  std::mutex m_progressMutex;
  std::deque<std::int8_t> m_progress;
  UniqueFd m_progressWake;
  bool m_watching = false;  // the thread's own
  in_addr_t m_camera = 0;

  std::thread m_thread;
};

}  // namespace norvane

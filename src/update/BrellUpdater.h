// One camera's firmware update on a thread of its own: the image as one HTTP
// multipart POST, then the camera's write progress until it reports 100 %.
// Every phase is posted to the main window; every path ends in "finish" or
// "fail", time-outs included, so no update can hang.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>

#include "net/UniqueFd.h"
#include "update/ProgressListener.h"
#include "update/UpdateBackend.h"

namespace norvane {

class CBrellUpdater final : public UploadJob {
 public:
  using Debug = std::function<void(std::string_view)>;

  // `listener` may be null or not listening: the update then fails where it
  // would start waiting for the camera's write progress.
  CBrellUpdater(const UploadTarget& target, std::shared_ptr<const FirmwareImage> image,
                ProgressListener* listener, UpdateTimeouts timeouts, UpdateBackend::Post post, Debug debug);
  // Stops the work (closing the connection, leaving the wait) and joins the thread.
  ~CBrellUpdater() override;

  void Start();

  const int m_nSlot;
  const int m_nRow;

 private:
  void RunUpdate();
  bool SendImage();
  bool Connect();
  std::size_t SendData(std::span<const std::uint8_t> bytes);
  bool ReportUploadProgress(std::int64_t total, std::int64_t sent);
  void ListenWriteProgress();
  void PostProgress(int state, int percent);
  // Waits until the socket is ready for `events`; false on time-out or stop.
  bool WaitForSocket(short events, std::chrono::milliseconds timeout);
  void Trace(const char* format, ...);

  const std::string m_szAddress;
  const std::uint16_t m_nPort;
  const std::shared_ptr<const FirmwareImage> m_image;
  ProgressListener* const m_listener;
  const UpdateTimeouts m_timeouts;
  const UpdateBackend::Post m_post;
  const Debug m_debug;

  int m_nPercent = 0;
  std::int64_t m_nSent = 0;
  UniqueFd m_socket;
  UniqueFd m_stop;  // readable once the uploader is being destroyed
  std::atomic<bool> m_stopping{false};

  // Write percentages the listener hands over, taken by the thread.
  std::mutex m_progressMutex;
  std::condition_variable m_progressArrived;
  std::deque<std::int8_t> m_progress;

  std::thread m_hThread;
};

}  // namespace norvane

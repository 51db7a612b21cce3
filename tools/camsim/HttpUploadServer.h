// The cameras' HTTP side: each camera listens on its own address and HTTP port
// for firmware uploads, all on the simulator's one event loop. A camera whose
// address changes takes its listener along. Accepted uploads start the
// camera's write progress; every upload's end is logged, and so is every
// write's. A camera that is gone after a write stops listening.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "CameraFleet.h"
#include "DatagramLog.h"
#include "FaultOptions.h"
#include "UploadConnection.h"
#include "UploadLogLines.h"
#include "WriteProgress.h"
#include "discovery/NetworkSettings.h"
#include "net/PollEventLoop.h"
#include "net/UniqueFd.h"

namespace norvane::camsim {

struct UploadSettings {
  std::uint16_t progressPort = NetworkSettings{}.progressPort;
  // The host's reply port: the progress reports' socket must not take it.
  std::uint16_t replyPort = NetworkSettings{}.replyPort;
  std::chrono::milliseconds writeTime{2000};
  bool lenient = false;  // also take a standard form post
  FaultPlan faults;
};

class HttpUploadServer final : private UploadConnection::Observer {
 public:
  static constexpr int kSweepTimerId = 0x4E56'5357;
  static constexpr std::chrono::milliseconds kSweepPeriod{250};
  // Descriptors the listeners leave free for connections and everything else.
  static constexpr std::size_t kSpareDescriptors = 256;

  HttpUploadServer(PollEventLoop& loop, CameraFleet& fleet, UploadSettings settings, DatagramLog* log);
  ~HttpUploadServer();
  HttpUploadServer(const HttpUploadServer&) = delete;
  HttpUploadServer& operator=(const HttpUploadServer&) = delete;

  // Opens every camera's listener; on failure returns a description.
  std::string Start();

  // A command reached `camera`; if its address or port changed, its listener moves.
  void FollowCamera(std::size_t camera);

 private:
  struct Listener {
    UniqueFd socket;
    Ipv4Octets address{};
    std::uint16_t port = 0;
    bool paused = false;  // out of descriptors: accepting waits for the next sweep
  };

  // Opens the listener of `camera`; on failure returns a description and sets `error` (an errno value).
  std::string Listen(std::size_t camera, int& error);
  void StopListening(std::size_t camera);
  void OnListenerReadable(std::size_t camera);
  void OnConnectionReadable(int socket);
  void Sweep();
  void OnWriteDone(std::size_t camera, const WriteProgress::WriteEnd& end);
  double MsSinceStart(SimClock::time_point when) const;

  void OnUploadAccepted(const UploadConnection& connection) override;
  void OnUploadRejected(const UploadConnection& connection) override;
  void OnUploadFault(const UploadConnection& connection, const char* fault) override;
  UploadLogContext ContextOf(const UploadConnection& connection) const;
  void Log(const std::string& line);

  PollEventLoop& m_loop;
  CameraFleet& m_fleet;
  UploadSettings m_settings;
  DatagramLog* m_log;
  WriteProgress m_progress;
  std::vector<Listener> m_listeners;
  std::vector<std::uint64_t> m_uploadsSeen;  // per camera: connections accepted so far
  std::unordered_map<int, std::unique_ptr<UploadConnection>> m_connections;
  SimClock::time_point m_startedAt = SimClock::now();
};

}  // namespace norvane::camsim

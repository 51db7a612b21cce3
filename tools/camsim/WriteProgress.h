// What a camera reports while it "writes" an accepted image: one-byte
// datagrams carrying the percentage done, sent from the camera's own address to
// the progress port of the host that uploaded, spread evenly over the write
// time. After the last one the camera restarts, keeping its settings and
// taking the firmware version the image names (unless a fault says otherwise).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CameraFleet.h"
#include "FaultOptions.h"
#include "net/PollEventLoop.h"
#include "net/UniqueFd.h"

namespace norvane::camsim {

// The percentages in the order they are sent: 0, 10, ... 100; none for a
// silent camera; 0, 50, 200 (no percentage at all), 100 for a garbled one.
std::vector<std::uint8_t> ProgressPercentages(ProgressFault fault);

// When report `index` of `count` is due after the write starts: the first at
// once, the last when the write time is over, the others evenly between.
std::chrono::milliseconds ProgressOffset(std::size_t index, std::size_t count, std::chrono::milliseconds writeTime);

// Where a camera with a wrong-source fault sends from: a loopback address that
// is not its own (127.99 with its own last two octets).
Ipv4Octets WrongSourceAddress(const Ipv4Octets& camera);

class WriteProgress {
 public:
  static constexpr int kTimerId = 0x4E56'5750;

  WriteProgress(PollEventLoop& loop, CameraFleet& fleet, std::uint16_t progressPort, std::uint16_t replyPort,
                std::chrono::milliseconds writeTime);
  ~WriteProgress();
  WriteProgress(const WriteProgress&) = delete;
  WriteProgress& operator=(const WriteProgress&) = delete;

  // Opens the sending socket; on failure returns a description.
  std::string Start();

  // Camera `camera` took an image from `uploader`, which names `firmware` or
  // no version, and starts writing it, over its own write time if its faults
  // give one, else over the fleet's.
  void Begin(std::size_t camera, const CameraFaults& faults, const Ipv4Octets& uploader,
             const std::optional<std::string>& firmware);

  // Told of every report once it has been sent, for the log.
  using ReportSent = std::function<void(std::size_t camera, std::uint8_t percent)>;
  void SetOnReportSent(ReportSent onReportSent) { m_onReportSent = std::move(onReportSent); }

  // How a write ended, told once the camera has restarted (or gone) after its last report.
  struct WriteEnd {
    WriteEndFault fault = WriteEndFault::kNone;
    std::optional<std::string> firmware;  // what the image names
    SimClock::time_point began{};
  };
  using WriteDone = std::function<void(std::size_t camera, const WriteEnd& end)>;
  void SetOnWriteDone(WriteDone onWriteDone) { m_onWriteDone = std::move(onWriteDone); }

 private:
  struct Report {
    std::size_t camera;
    bool wrongSource;
    Ipv4Octets uploader;
    std::uint8_t percent;
    std::optional<WriteEnd> end;  // on the last report only
  };

  void SendDueReports();
  void ArmTimer();

  PollEventLoop& m_loop;
  CameraFleet& m_fleet;
  std::uint16_t m_progressPort;
  std::uint16_t m_replyPort;
  std::chrono::milliseconds m_writeTime;
  UniqueFd m_send;
  ReportSent m_onReportSent;
  WriteDone m_onWriteDone;
  std::multimap<SimClock::time_point, Report> m_due;
};

}  // namespace norvane::camsim

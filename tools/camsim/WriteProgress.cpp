/*
 * Turns each accepted image into a schedule of progress datagrams and sends them from the event
 * loop. Begin puts a camera's reports into m_due, ordered by due time, so the writes of several
 * cameras interleave and share one timer. SendDueReports sends what is due, finishes the write
 * after a camera's last report, and arms the timer for the next entry. Start must have opened the
 * socket before reports fall due.
 */
#include "WriteProgress.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "SourcedDatagram.h"
#include "net/SendingSocket.h"
#include "net/SocketAddress.h"

namespace norvane::camsim {

std::vector<std::uint8_t> ProgressPercentages(ProgressFault fault) {
  switch (fault) {
    case ProgressFault::kSilent: return {};
    case ProgressFault::kGarbage: return {0, 50, 200, 100};
    case ProgressFault::kNonsense: return {200, 255, 156};  // -56, -1, -100
    case ProgressFault::kNone: break;
  }
  std::vector<std::uint8_t> steps;
  // Eleven steps; the counter stops at 110, well within a byte.
  for (std::uint8_t percent = 0; percent <= 100; percent += 10) steps.push_back(percent);
  return steps;
}

std::chrono::milliseconds ProgressOffset(std::size_t index, std::size_t count, std::chrono::milliseconds writeTime) {
  // Avoids dividing by zero below; a lone report goes out when the write ends.
  if (count < 2) return writeTime;
  // Multiplying first keeps the precision: report 3 of 11 over 2000 ms is due at 2000 * 3 / 10 =
  // 600 ms.
  return writeTime * static_cast<std::int64_t>(index) / static_cast<std::int64_t>(count - 1);
}

Ipv4Octets WrongSourceAddress(const Ipv4Octets& camera) {
  return {127, static_cast<std::uint8_t>(camera[1] == 99 ? 98 : 99), camera[2], camera[3]};
}

WriteProgress::WriteProgress(PollEventLoop& loop, CameraFleet& fleet, std::uint16_t progressPort,
                             std::uint16_t replyPort, std::chrono::milliseconds writeTime)
    : m_loop(loop), m_fleet(fleet), m_progressPort(progressPort), m_replyPort(replyPort), m_writeTime(writeTime) {}

// The timer's callback holds `this`, so it must not outlive the object.
WriteProgress::~WriteProgress() { m_loop.KillTimer(kTimerId); }

std::string WriteProgress::Start() {
  // Beside the program under test, the reports' socket must leave its ports free.
  m_send = OpenSendingSocket({m_progressPort, m_replyPort}, SOCK_NONBLOCK);
  if (!m_send) return std::string("progress socket: ") + std::strerror(errno);
  return {};
}

void WriteProgress::Begin(std::size_t camera, const CameraFaults& faults, const Ipv4Octets& uploader,
                          const std::optional<std::string>& firmware) {
  const std::vector<std::uint8_t> percentages = ProgressPercentages(faults.progress);
  const std::chrono::milliseconds writeTime = faults.writeTime.value_or(m_writeTime);
  const auto start = SimClock::now();
  for (std::size_t i = 0; i < percentages.size(); ++i) {
    std::optional<WriteEnd> end;
    // A silent camera has no percentages and so no last report: its write is never finished and it
    // does not restart.
    if (i + 1 == percentages.size()) end = WriteEnd{faults.writeEnd, firmware, start};
    m_due.emplace(start + ProgressOffset(i, percentages.size(), writeTime),
                  Report{camera, faults.wrongSource, uploader, percentages[i], std::move(end)});
  }
  ArmTimer();
}

void WriteProgress::SendDueReports() {
  const auto now = SimClock::now();
  while (!m_due.empty() && m_due.begin()->first <= now) {
    // Taken out of the schedule before the callbacks run, so no iterator into m_due is held while
    // they do.
    const Report report = std::move(m_due.begin()->second);
    m_due.erase(m_due.begin());
    // The camera speaks from the address it has now, which a command may have changed.
    const Ipv4Octets own = m_fleet.At(report.camera).SourceAddress();
    const Ipv4Octets from = report.wrongSource ? WrongSourceAddress(own) : own;
    const std::uint8_t datagram[] = {report.percent};
    SendDatagramFrom(m_send.Get(), from, MakeSocketAddress(report.uploader, m_progressPort), datagram);
    if (m_onReportSent) m_onReportSent(report.camera, report.percent);
    if (report.end) {
      // The fleet changes the camera before the callback is told, so the callback sees its state
      // after the write.
      m_fleet.FinishWrite(report.camera, report.end->fault, report.end->firmware, now);
      if (m_onWriteDone) m_onWriteDone(report.camera, *report.end);
    }
  }
  ArmTimer();
}

void WriteProgress::ArmTimer() {
  if (m_due.empty()) {
    m_loop.KillTimer(kTimerId);
    return;
  }
  // Rounded up, since rounding down would fire the timer before the report is due. An overdue
  // report gives a negative wait, which is raised to 0.
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(m_due.begin()->first - SimClock::now());
  m_loop.SetTimer(kTimerId, std::max(wait, std::chrono::milliseconds(0)), [this] { SendDueReports(); });
}

}  // namespace norvane::camsim

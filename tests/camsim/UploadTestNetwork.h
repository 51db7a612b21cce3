// Plain-socket helpers for the upload tests: a TCP client that sends a request
// and reads the answer, the receiver of write-progress datagrams, and a
// camera search. Every wait is bounded by a generous guard that only a broken
// simulator ever reaches.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "discovery/CameraPacket.h"
#include "discovery/NetworkSettings.h"
#include "net/UniqueFd.h"

namespace norvane::camsim::testing {

inline constexpr std::chrono::seconds kPatience{15};

// The simulator as the upload tests start it, and what it answers.
inline constexpr std::uint16_t kHttpPort = 8080;  // not 80: the Host line still names no port
inline constexpr std::uint16_t kProgressPort = 59170;
inline const std::string kOk = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
inline const std::string kBadRequest = "HTTP/1.1 400 Bad Request\r\n";
inline const std::vector<std::uint8_t> kFullProgress = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
// A run time every camera has passed when the simulator starts.
inline constexpr std::uint32_t kLeastInitialRunTime = 600;

inline std::string CameraAddress(int camera) { return "127.10.0." + std::to_string(camera); }
inline MacBytes CameraMac(int camera) { return {0x02, 0x4E, 0x56, 0, 0, static_cast<std::uint8_t>(camera)}; }

// What became of one upload attempt; errors are errno values, 0 for none.
struct UploadExchange {
  int connectError = 0;
  int sendError = 0;
  int readError = 0;
  std::string answer;  // everything the camera sent before the connection ended
};

// Connects to `address`:`port`; the socket blocks, bounded by kPatience.
UniqueFd ConnectTo(const std::string& address, std::uint16_t port, int& error);

// Sends `request` and reads until the camera ends the connection. With
// `endAfterSending` the client says it will send nothing more once it is done.
UploadExchange Upload(const std::string& address, std::uint16_t port, const std::string& request,
                      bool endAfterSending = false);

// Collects the write-progress datagrams sent to `port`, by sender address.
class ProgressReceiver {
 public:
  using Reports = std::map<std::string, std::vector<std::uint8_t>>;

  explicit ProgressReceiver(std::uint16_t port);
  bool IsOpen() const { return m_socket.IsOpen(); }
  // Receives until `done(reports)` holds; false when the guard ran out first.
  bool ReceiveUntil(const std::function<bool(const Reports&)>& done);
  const Reports& Received() const { return m_reports; }

 private:
  UniqueFd m_socket;
  Reports m_reports;
};

// Searches the simulator (by its search port, on loopback), again every 300 ms,
// until the camera with `mac` answers and its answer satisfies `wanted`;
// replies come to the reply port.
std::optional<CameraPacket> SearchFor(const MacBytes& mac, const std::function<bool(const CameraPacket&)>& wanted,
                                      std::uint16_t searchPort = NetworkSettings{}.searchPort,
                                      std::uint16_t replyPort = NetworkSettings{}.replyPort);

// As SearchFor, but returns every reply to the search that brought the wanted
// one, in the order they came, the wanted one last. The simulator answers a
// search camera by camera in one go, so the cameras before the wanted one that
// were answering at all are among them.
std::optional<std::vector<CameraPacket>> SearchRoundFor(const MacBytes& mac,
                                                        const std::function<bool(const CameraPacket&)>& wanted,
                                                        std::uint16_t searchPort = NetworkSettings{}.searchPort,
                                                        std::uint16_t replyPort = NetworkSettings{}.replyPort);

// Sends one command datagram to the simulator's search port.
bool SendCommand(const CameraPacket& command, std::uint16_t searchPort = NetworkSettings{}.searchPort);

}  // namespace norvane::camsim::testing

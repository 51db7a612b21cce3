// Plays a hostile host beside the cameras, from an address of its own: it hears
// what the camera group hears (searches and commands) and answers each search
// with a record of its own making, carrying the search's tick back as a camera
// does, so its answers are as fresh as a camera's. It may keep quiet until it
// hears a command for the record's MAC address, send its record unasked as
// well, and keep a TCP port open to see whether anything is sent to it.
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>

#include "discovery/CameraPacket.h"
#include "net/UniqueFd.h"

namespace norvane::testing {

struct NeighbourPlan {
  Ipv4Octets address{127, 0, 0, 99};  // where its datagrams come from
  CameraPacket record;                // what it answers with; opcode and magic are set for it
  // Keeps quiet until a datagram with this opcode and the record's MAC address
  // reaches the group (a command to the camera it speaks for).
  std::optional<std::uint8_t> startOn;
  // Answers the searches it hears.
  bool answersSearches = true;
  // Also sends the record every 20 ms unasked, carrying `unaskedTick` (0: none).
  bool unasked = false;
  std::uint32_t unaskedTick = 0;
  // Accepts TCP connections on listenAddress:port (its own address unless
  // told otherwise) and counts what arrives.
  std::optional<std::uint16_t> listenPort;
  std::optional<Ipv4Octets> listenAddress;
  std::uint16_t searchPort = 59163;
  std::uint16_t replyPort = 59164;
};

class ForgingNeighbour {
 public:
  explicit ForgingNeighbour(NeighbourPlan plan);
  ~ForgingNeighbour();  // stops and joins
  ForgingNeighbour(const ForgingNeighbour&) = delete;
  ForgingNeighbour& operator=(const ForgingNeighbour&) = delete;

  // Empty once it listens, else what failed.
  const std::string& Error() const { return m_error; }
  int AnswersSent() const { return m_answers; }
  int Connections() const { return m_connections; }
  long BytesReceived() const { return m_bytes; }

 private:
  void Run();
  void Answer(std::uint32_t tick, const sockaddr_in& to);

  NeighbourPlan m_plan;
  std::string m_error;
  UniqueFd m_group, m_send, m_listen, m_stop;
  std::atomic<int> m_answers{0}, m_connections{0};
  std::atomic<long> m_bytes{0};
  std::thread m_thread;
};

}  // namespace norvane::testing

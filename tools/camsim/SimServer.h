// The fleet's network side: one socket on the search port that hears every
// datagram sent to the camera group, and one socket that sends each camera's
// answers from that camera's own loopback address.
#pragma once

#include <netinet/in.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "CameraFleet.h"
#include "DatagramLog.h"
#include "discovery/NetworkSettings.h"
#include "net/PollEventLoop.h"
#include "net/UniqueFd.h"

namespace norvane::camsim {

class SimServer {
 public:
  SimServer(PollEventLoop& loop, CameraFleet& fleet, const NetworkSettings& settings, DatagramLog* log);
  ~SimServer();

  // Opens the sockets and starts serving; on failure returns a description.
  std::string Start();

  std::uint64_t RepliesSent() const { return m_repliesSent; }

  // For latency measurements: each reply carries the moment it was sent
  // (CLOCK_MONOTONIC nanoseconds, big-endian) in its first eight reserved bytes.
  void SetStampReplies(bool on) { m_stampReplies = on; }

  // Called for each camera that took a command, after the command changed it
  // (so that what depends on its address can follow it).
  void SetOnCommandTaken(std::function<void(std::size_t camera)> onTaken) { m_onCommandTaken = std::move(onTaken); }

 private:
  void OnSearchPortReadable();
  void Answer(std::size_t camera, const sockaddr_in& requester, std::uint32_t searchTick);

  PollEventLoop& m_loop;
  CameraFleet& m_fleet;
  NetworkSettings m_settings;
  DatagramLog* m_log;
  UniqueFd m_listen;
  UniqueFd m_send;
  SimClock::time_point m_startedAt = SimClock::now();
  std::uint64_t m_repliesSent = 0;
  bool m_stampReplies = false;
  std::function<void(std::size_t camera)> m_onCommandTaken;
};

}  // namespace norvane::camsim

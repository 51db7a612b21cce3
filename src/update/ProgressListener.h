// The one listener on the write-progress port for a whole update batch. Cameras
// report how far they have written their new image in datagrams whose first
// byte is the percentage; the listener hands each to the uploader of the camera
// whose address sent it. Bound once per batch, so every camera of the batch can
// report at the same time.
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "base/Result.h"
#include "net/UniqueFd.h"

namespace norvane {

class ProgressListener {
 public:
  // Receives the first byte of each datagram from one camera, on the listener's thread.
  using Sink = std::function<void(std::int8_t)>;

  ProgressListener() = default;
  ~ProgressListener();
  ProgressListener(const ProgressListener&) = delete;
  ProgressListener& operator=(const ProgressListener&) = delete;

  // Binds the port on every local address and starts listening.
  Status Start(std::uint16_t port);
  bool IsListening() const { return m_sock.IsOpen(); }

  // Datagrams from `camera` (network order) go to `sink` until Unregister.
  void Register(in_addr_t camera, Sink sink);
  void Unregister(in_addr_t camera);

  void Stop();

 private:
  void Run();

  UniqueFd m_sock;
  UniqueFd m_wake;
  std::thread m_thread;
  std::mutex m_mutex;
  std::map<in_addr_t, Sink> m_sinks;
};

}  // namespace norvane

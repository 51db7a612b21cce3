// The one listener on the write-progress port for a whole update batch. Cameras
// report how far they have written their new image in datagrams whose first
// byte is the percentage; the listener hands each to the uploader of the camera
// whose address sent it. Bound once per batch, so every camera of the batch can
// report at the same time.
//
// A camera reports from one socket, so from one port. The first report taken
// for a registration pins the port it came from; a datagram from the same
// address but another port (another program on the camera's host, or a
// neighbour forging the address) is dropped, so it can neither finish nor
// prolong the camera's write.
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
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

  // Datagrams from `camera` (network order) and the port of the first one
  // taken go to `sink` until Unregister.
  void Register(in_addr_t camera, Sink sink);
  void Unregister(in_addr_t camera);

  void Stop();

 private:
  void Run();

  UniqueFd m_sock;
  UniqueFd m_wake;
  std::thread m_thread;
  std::mutex m_mutex;
  struct Registration {
    Sink sink;
    std::optional<in_port_t> port;  // network order; pinned by the first report taken
  };
  std::map<in_addr_t, Registration> m_sinks;
};

}  // namespace norvane

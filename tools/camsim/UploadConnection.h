// One TCP connection to a camera's HTTP port. It reads the upload as it
// arrives without ever blocking, hands the bytes to the camera's request check,
// answers once, and then closes without losing the answer. It also carries out
// the camera's connection fault. Its memory is bounded: the check's state and
// a header of at most a few kilobytes; the read buffer is shared.
#pragma once

#include <netinet/in.h>

#include <chrono>
#include <memory>
#include <string>

#include "FaultOptions.h"
#include "SimCamera.h"
#include "UploadCheck.h"
#include "net/PollEventLoop.h"
#include "net/UniqueFd.h"

namespace norvane::camsim {

class UploadConnection {
 public:
  // A faulty camera gives up after this much of the body.
  static constexpr std::uint64_t kFaultAfterBodyBytes = 64 * 1024;
  // After answering, what the peer still sends is read and dropped (so that
  // closing does not reset the connection and lose the answer), within limits.
  static constexpr std::uint64_t kMaxDrainBytes = 1 << 20;
  static constexpr std::chrono::seconds kMaxDrainTime{2};

  // Told about the upload's end before the peer hears the answer, so that
  // whatever it records is complete by the time the answer arrives.
  class Observer {
   public:
    virtual void OnUploadAccepted(const UploadConnection& connection) = 0;
    virtual void OnUploadRejected(const UploadConnection& connection) = 0;
    virtual void OnUploadFault(const UploadConnection& connection, const char* fault) = 0;

   protected:
    ~Observer() = default;
  };

  // `faults` are this upload's: they decide what the connection does, and
  // what the camera does with the image once it is accepted.
  UploadConnection(PollEventLoop& loop, UniqueFd socket, std::size_t camera, const CameraFaults& faults, bool lenient,
                   Observer& observer);
  ~UploadConnection();
  UploadConnection(const UploadConnection&) = delete;
  UploadConnection& operator=(const UploadConnection&) = delete;

  // Reads what has arrived. False when the connection is over and may be destroyed.
  bool OnReadable();
  // For a periodic sweep: false when a stalled or closing connection has had its time.
  bool StillWanted(SimClock::time_point now) const;

  std::size_t Camera() const { return m_camera; }
  const CameraFaults& Faults() const { return m_faults; }
  // When the camera accepted the connection.
  SimClock::time_point AcceptedAt() const { return m_acceptedAt; }
  const UploadCheck& Check() const { return *m_check; }
  // The camera address the connection arrived on ("127.10.0.1").
  const std::string& CameraAddress() const { return m_cameraAddress; }
  // The uploader's address and port.
  const sockaddr_in& Peer() const { return m_peer; }

 private:
  enum class Phase { kReceiving, kStalled, kClosing };

  bool Receive();
  bool Drain();
  // Feeds `bytes` to the check, no further than a faulty camera reads.
  void FeedCheck(std::span<const std::uint8_t> bytes);
  std::size_t ReadLimit(std::size_t bufferSize) const;
  // Whether the camera's fault makes it give up after kFaultAfterBodyBytes.
  bool GivesUpEarly() const;
  bool GaveUpAtFaultLimit() const;
  bool Conclude(bool peerWritable);
  void Send(std::string_view text);
  void BeginClosing();

  PollEventLoop& m_loop;
  UniqueFd m_socket;
  std::size_t m_camera;
  CameraFaults m_faults;
  SimClock::time_point m_acceptedAt = SimClock::now();
  Observer& m_observer;
  std::string m_cameraAddress;
  sockaddr_in m_peer{};
  std::unique_ptr<UploadCheck> m_check;
  Phase m_phase = Phase::kReceiving;
  bool m_sentContinue = false;
  std::uint64_t m_drained = 0;
  SimClock::time_point m_closingSince{};
};

}  // namespace norvane::camsim

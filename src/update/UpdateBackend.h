// How the update batch reaches the cameras: a progress listener for the batch
// and one upload job per camera. The desktop program and the command-line tool
// use the socket implementation; unit tests use a fake that sends nothing.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/Result.h"
#include "update/FirmwareImage.h"
#include "update/UpdateProgress.h"

namespace norvane {

// Limits after which a camera's update counts as failed instead of hanging.
struct UpdateTimeouts {
  std::chrono::milliseconds connect{10'000};
  // A send that makes no progress this long; also, once the last byte has
  // left, a camera whose connection takes no more of the bytes still queued
  // for it.
  std::chrono::milliseconds sendStall{30'000};
  std::chrono::milliseconds writeProgress{120'000};  // no write progress from the camera this long
  // The whole update of one camera, from its first byte to its last write
  // report, however the progress trickles in: without it, one stray or forged
  // report a minute would keep a camera "writing" for ever. A camera takes
  // its image and writes it in a minute or two; a quarter of an hour leaves
  // room for a large image over a slow link and a slow flash, and still ends
  // a stuck write while the operator is at hand.
  std::chrono::milliseconds writeLimit{15 * 60'000};
};

struct UploadTarget {
  int slot;
  int row;
  std::string address;  // dotted IPv4 text
  std::uint16_t port;
};

// One camera's upload under way; destroying it stops its work and waits for it.
class UploadJob {
 public:
  virtual ~UploadJob() = default;
};

class UpdateBackend {
 public:
  using Post = std::function<void(UpdateProgressMsg)>;  // reaches the user-interface thread

  virtual ~UpdateBackend() = default;
  // Opens the batch's write-progress listener.
  virtual Status OpenProgressListener() = 0;
  virtual void CloseProgressListener() = 0;
  // Starts uploading `image` to one camera; progress goes to `post`.
  virtual std::unique_ptr<UploadJob> StartUpload(const UploadTarget& target, std::shared_ptr<const FirmwareImage> image,
                                                 Post post) = 0;
};

}  // namespace norvane

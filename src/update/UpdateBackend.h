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
  std::chrono::milliseconds sendStall{30'000};       // a send that makes no progress this long
  std::chrono::milliseconds writeProgress{120'000};  // no write progress from the camera this long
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

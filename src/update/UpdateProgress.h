// What an uploader tells the main window about its camera's update.
#pragma once

#include <string>
#include <string_view>

namespace norvane {

enum class UpdateState {
  kUpload = 0,   // the upload percentage rose (0 at the start)
  kWait = 1,     // the image is sent; waiting for the camera
  kWriting = 2,  // the camera reported its write percentage
  kFinish = 3,   // the camera has written the image
  kFail = 4,     // the update of this camera failed
  kSkipped = 5,  // the batch did not start this camera (a failure limit or a failed first camera)
};

// "upload", "wait", "writing", "finish", "fail", "skipped"; "unknown" for any other value.
std::string_view ToString(UpdateState state);

struct UpdateProgressMsg {
  UpdateState state;
  int slot;     // the uploader's place in its batch
  int row;      // the camera's row when the batch started
  int percent;  // kUpload, kWriting: the % shown; otherwise the last % posted, or 0
  // Why a camera failed or was skipped, in a few words; empty otherwise. Held
  // by value: some reasons are made at run time ("... within 900 s") and the
  // message outlives the uploader that posted it.
  std::string reason{};
};

}  // namespace norvane

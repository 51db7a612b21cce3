// What an uploader tells the main window about its camera's update.
#pragma once

namespace norvane {

inline constexpr int UPDATE_STATE_UPLOAD = 0;   // the upload percentage rose (0 at the start)
inline constexpr int UPDATE_STATE_WAIT = 1;     // the image is sent; waiting for the camera
inline constexpr int UPDATE_STATE_WRITING = 2;  // the camera reported its write percentage
inline constexpr int UPDATE_STATE_FINISH = 3;   // the camera has written the image
inline constexpr int UPDATE_STATE_FAIL = 4;     // the update of this camera failed

struct UpdateProgressMsg {
  int nState;
  int nSlot;
  int nRow;
  int nPercent;
};

}  // namespace norvane

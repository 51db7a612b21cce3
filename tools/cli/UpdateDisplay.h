// What a firmware update shows while it runs.
//
// On a terminal: a live block that never grows past the terminal's height, a
// summary line with the cameras counted by stage, then the cameras at work,
// those that failed, and as many others as fit, the rest folded into counts;
// redrawn at most every kRedrawEvery; a word for the operator ("stopping:
// ...") on lines of its own under the summary, never cut. Elsewhere (a file,
// a pipe, a log): one plain line per camera each time its stage changes, never
// one per percent, each starting with the time it was written.
#pragma once

#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "TerminalText.h"
#include "discovery/CameraPacket.h"
#include "update/UpdateProgress.h"

namespace norvane::cli {

// The stages of one camera's update, in the order it passes them.
enum class UpdateStage {
  kReady,       // not started yet
  kUploading,   // its image is going out
  kWaiting,     // the image is sent; waiting for the camera to write it
  kWriting,     // the camera reports its write
  kRestarting,  // written; the tool waits for the camera to come back
  kUpdated,     // back on the firmware asked for
  kNotUpdated,  // settled otherwise: same firmware, not back, not restarted, disputed
  kFailed,      // its upload or write failed
  kSkipped,     // never started
};
inline constexpr std::size_t kUpdateStageCount = 9;

class UpdateDisplay {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kRedrawEvery{200};

  // `terminalSize` is asked at each redraw (a window may be resized); without
  // one the display writes plain lines. With `colour` the live block shows
  // failed cameras in red and updated ones in green. `timeText` gives the
  // time a plain line starts with (by default the time of day in UTC, as the
  // inventory writes it: "2026-12-15T21:48:54Z").
  UpdateDisplay(std::FILE* out, std::function<TerminalSize()> terminalSize, bool colour = false,
                std::function<std::string()> timeText = {});

  // Adds a camera; cameras keep the order they were added in.
  void AddCamera(const MacBytes& mac, const std::string& address);
  // A progress report of the camera's upload or write.
  void OnProgress(const MacBytes& mac, const UpdateProgressMsg& msg, Clock::time_point now);
  // The camera's proof settled with `text` ("Updated to 2.1.0", "Not back"...).
  void OnSettled(const MacBytes& mac, const std::string& text, bool updated, Clock::time_point now);
  // Redraws the live block when something changed and its time has come.
  void Flush(Clock::time_point now);
  // The last redraw, whatever the time: the update has ended.
  void Finish();
  // A word for the operator beside the summary line ("stopping: ...").
  void SetNote(std::string note);

  int CountIn(UpdateStage stage) const { return m_counts[static_cast<std::size_t>(stage)]; }
  // "Update: 40 cameras: 3 uploading, 10 restarting, 27 ready".
  std::string Summary() const;

 private:
  struct Camera {
    MacBytes mac;
    std::string address;
    UpdateStage stage = UpdateStage::kReady;
    std::string status = "Ready";
  };
  void Change(const MacBytes& mac, UpdateStage stage, std::string status, Clock::time_point now);
  std::string LineOf(const Camera& camera) const;
  void WritePlainLine(const Camera& camera);
  std::vector<std::string> Frame(const TerminalSize& size) const;
  void Redraw();

  std::FILE* m_out;
  std::function<TerminalSize()> m_terminalSize;
  bool m_colour;
  std::function<std::string()> m_timeText;
  std::vector<Camera> m_cameras;
  std::array<int, kUpdateStageCount> m_counts{};
  std::string m_note;
  int m_drawnLines = 0;  // the height of the block on screen
  bool m_dirty = false;
  Clock::time_point m_lastDraw{};
};

}  // namespace norvane::cli

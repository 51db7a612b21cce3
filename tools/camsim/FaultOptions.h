// Which simulated cameras misbehave, and how: during a firmware update, when
// told to restart, or when given new settings; and which take their own time
// to write an image. Each option names cameras by their 1-based number,
// comma-separated. The faults of an upload may be limited to each camera's
// first upload.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvane::camsim {

// What the camera's HTTP side does with an upload.
enum class ConnectionFault {
  kNone,
  kRefuse,  // no listener: connecting is refused
  kStall,   // stops reading after the header and the first 64 KiB of the body
  kClose,   // resets the connection after the header and the first 64 KiB of the body
  kReject,  // reads the whole upload, answers 400 to a good one too, and does not write it
};

// What the camera reports while it writes an accepted image.
enum class ProgressFault {
  kNone,
  kSilent,    // never reports progress
  kGarbage,   // reports a percentage of 200 in the middle
  kNonsense,  // reports only bytes that are no percentage, and never finishes
};

// What the camera does once it has reported the end of the write.
enum class WriteEndFault {
  kNone,       // restarts, with the firmware version the image names
  kNoApply,    // restarts, with its old firmware text
  kNoReturn,   // never answers a search again
  kNoRestart,  // goes on running its old firmware without restarting, answering searches all along
};

// The log's word for what followed the write: "restart", "no-apply", "no-return" or "keep-running".
const char* WriteEndText(WriteEndFault fault);

struct CameraFaults {
  ConnectionFault connection = ConnectionFault::kNone;
  ProgressFault progress = ProgressFault::kNone;
  WriteEndFault writeEnd = WriteEndFault::kNone;
  bool wrongSource = false;              // progress leaves from an address that is not the camera's
  bool ignoresRestartCommands = false;   // takes no reboot or factory reset command
  bool ignoresSettingsCommands = false;  // takes no IP, DHCP, Auto-IP or MAC settings command
  // How long writing an accepted image takes; the fleet's write time when empty.
  std::optional<std::chrono::milliseconds> writeTime;
};

// The longest write time an option may give (an hour, as --write-ms allows).
inline constexpr std::chrono::milliseconds kMaxWriteTime{3'600'000};

enum class FaultKind {
  kRefuse,
  kStall,
  kClose,
  kReject,
  kSilent,
  kGarbage,
  kNonsense,
  kNoApply,
  kNoReturn,
  kKeepRunning,
  kWrongSource,
  kNoRestart,
  kIgnoreSettings
};

class FaultPlan {
 public:
  explicit FaultPlan(int cameras = 0) : m_cameras(static_cast<std::size_t>(cameras)) {}

  // Gives `kind` to every camera numbered in `list` ("1,3"). Returns an error
  // text, leaving the plan unchanged, when a number is malformed or out of
  // range, or when a camera would get two faults that contradict each other.
  std::optional<std::string> Add(FaultKind kind, std::string_view list);

  // Gives every camera numbered in "LIST:MS" ("2,5:30000") a write time of MS
  // milliseconds. Returns an error text, leaving the plan unchanged, when the
  // list or the time is malformed or out of range, or when a camera already
  // has a different write time.
  std::optional<std::string> AddWriteTime(std::string_view listAndTime);

  // From now on the faults of an upload (all but refusing and the command
  // faults) apply to each camera's first upload only; later ones go well.
  void LimitUploadFaultsToFirstUpload() { m_firstUploadOnly = true; }

  // The faults of camera `index` (0-based); none for a camera outside the plan.
  CameraFaults For(std::size_t index) const;
  // The faults of an upload to camera `index` that had `earlierUploads`
  // before it (connections to its HTTP port, however they ended).
  CameraFaults ForUpload(std::size_t index, std::uint64_t earlierUploads) const;

 private:
  std::vector<CameraFaults> m_cameras;
  bool m_firstUploadOnly = false;
};

}  // namespace norvane::camsim

/*
 * Builds a table of per-camera faults from option texts and answers lookups in it. Both adding
 * methods get their indexes from ParseCameraList and change the table only after every listed
 * camera has passed its check, so a failed option leaves no half-applied list. Lookups hand out
 * copies: the one for uploads starts from the plain lookup and clears what no longer applies after
 * a camera's first upload.
 */
#include "FaultOptions.h"

#include <charconv>

#include "CameraList.h"

namespace norvane::camsim {

namespace {

// Parses the milliseconds of a write time, 0 to kMaxWriteTime.
std::optional<std::chrono::milliseconds> ParseWriteTime(std::string_view text, std::string& error) {
  unsigned long ms = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), ms);
  // A number too large for unsigned long sets ec, so it is refused like any other value above the
  // limit; 0 passes.
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size() ||
      ms > static_cast<unsigned long>(kMaxWriteTime.count())) {
    error = "not a write time from 0 to " + std::to_string(kMaxWriteTime.count()) + " ms: \"" + std::string(text) +
            "\"";
    return std::nullopt;
  }
  return std::chrono::milliseconds(ms);
}

// Applies `kind` to `faults`; false when it contradicts a fault the camera already has.
bool Apply(FaultKind kind, CameraFaults& faults) {
  // Each of the three setters guards one slot that holds a single fault: giving the same fault
  // again succeeds, a different one is refused. So kStall followed by kClose fails, while kStall
  // and kGarbage sit in separate slots and combine.
  const auto setConnection = [&](ConnectionFault f) {
    if (faults.connection != ConnectionFault::kNone && faults.connection != f) return false;
    faults.connection = f;
    return true;
  };
  const auto setProgress = [&](ProgressFault f) {
    if (faults.progress != ProgressFault::kNone && faults.progress != f) return false;
    faults.progress = f;
    return true;
  };
  const auto setWriteEnd = [&](WriteEndFault f) {
    if (faults.writeEnd != WriteEndFault::kNone && faults.writeEnd != f) return false;
    faults.writeEnd = f;
    return true;
  };
  switch (kind) {
    case FaultKind::kRefuse: return setConnection(ConnectionFault::kRefuse);
    case FaultKind::kStall: return setConnection(ConnectionFault::kStall);
    case FaultKind::kClose: return setConnection(ConnectionFault::kClose);
    case FaultKind::kReject: return setConnection(ConnectionFault::kReject);
    case FaultKind::kSilent: return setProgress(ProgressFault::kSilent);
    case FaultKind::kGarbage: return setProgress(ProgressFault::kGarbage);
    case FaultKind::kNonsense: return setProgress(ProgressFault::kNonsense);
    case FaultKind::kNoApply: return setWriteEnd(WriteEndFault::kNoApply);
    case FaultKind::kNoReturn: return setWriteEnd(WriteEndFault::kNoReturn);
    // Not to be confused with FaultKind::kNoRestart below, which is about restart commands: this
    // kind sets WriteEndFault::kNoRestart, what happens after a write.
    case FaultKind::kKeepRunning: return setWriteEnd(WriteEndFault::kNoRestart);
    case FaultKind::kWrongSource: faults.wrongSource = true; return true;
    case FaultKind::kNoRestart: faults.ignoresRestartCommands = true; return true;
    case FaultKind::kIgnoreSettings: faults.ignoresSettingsCommands = true; return true;
  }
  // Reached only by a value that is none of the enumerators; without a default label the compiler
  // can warn when a new kind has no case.
  return false;
}

}  // namespace

const char* WriteEndText(WriteEndFault fault) {
  switch (fault) {
    case WriteEndFault::kNoApply: return "no-apply";
    case WriteEndFault::kNoReturn: return "no-return";
    case WriteEndFault::kNoRestart: return "keep-running";
    // No fault means the normal course, so this leaves the switch for the "restart" below.
    case WriteEndFault::kNone: break;
  }
  return "restart";
}

std::optional<std::string> FaultPlan::Add(FaultKind kind, std::string_view list) {
  std::string error;
  const auto indexes = ParseCameraList(list, m_cameras.size(), error);
  if (!indexes) return error;
  // Works on a copy because a conflict may show up late: if camera 3 of "1,3" is refused, camera 1
  // must not keep the new fault.
  std::vector<CameraFaults> changed = m_cameras;
  for (std::size_t i : *indexes) {
    if (!Apply(kind, changed[i])) {
      return "camera " + std::to_string(i + 1) + " already has a fault that contradicts this one";
    }
  }
  m_cameras = std::move(changed);
  return std::nullopt;
}

std::optional<std::string> FaultPlan::AddWriteTime(std::string_view listAndTime) {
  // Splits at the first colon, so "2:5:30" leaves "5:30" as the time, which ParseWriteTime
  // refuses.
  const std::size_t colon = listAndTime.find(':');
  if (colon == std::string_view::npos) {
    return "expected LIST:MS (camera numbers, a colon, milliseconds), got \"" + std::string(listAndTime) + "\"";
  }
  std::string error;
  const auto indexes = ParseCameraList(listAndTime.substr(0, colon), m_cameras.size(), error);
  if (!indexes) return error;
  const auto writeTime = ParseWriteTime(listAndTime.substr(colon + 1), error);
  if (!writeTime) return error;
  // Checks all cameras before the second loop writes to any. No copy is needed here, since one
  // time goes to the whole list and a repeated number cannot conflict with itself.
  for (std::size_t i : *indexes) {
    const auto& earlier = m_cameras[i].writeTime;
    if (earlier && *earlier != *writeTime) {
      return "camera " + std::to_string(i + 1) + " already has a write time of " + std::to_string(earlier->count()) +
             " ms";
    }
  }
  for (std::size_t i : *indexes) m_cameras[i].writeTime = *writeTime;
  return std::nullopt;
}

CameraFaults FaultPlan::For(std::size_t index) const {
  // A default-constructed plan has no cameras, so every index falls back to the defaults.
  return index < m_cameras.size() ? m_cameras[index] : CameraFaults{};
}

CameraFaults FaultPlan::ForUpload(std::size_t index, std::uint64_t earlierUploads) const {
  CameraFaults faults = For(index);
  if (m_firstUploadOnly && earlierUploads > 0) {
    // A refusing camera has no listener to take a second upload on, so that fault stays.
    if (faults.connection != ConnectionFault::kRefuse) faults.connection = ConnectionFault::kNone;
    // The command faults and the write time are left as they are, so they hold for later uploads
    // as well.
    faults.progress = ProgressFault::kNone;
    faults.writeEnd = WriteEndFault::kNone;
    faults.wrongSource = false;
  }
  return faults;
}

}  // namespace norvane::camsim

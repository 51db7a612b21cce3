#include "UpdateDisplay.h"

#include <algorithm>

#include "HelpText.h"
#include "base/DisplayText.h"
#include "base/Utf8.h"
#include "discovery/CameraText.h"
#include "inventory/Inventory.h"
#include "update/UpdateBatch.h"

namespace norvane::cli {

namespace {

constexpr std::array<const char*, kUpdateStageCount> kStageWords = {
    "ready", "uploading", "waiting", "writing", "restarting", "updated", "not updated", "failed", "skipped"};

// The order the live block lists cameras in: those at work, then those that
// need the operator's eye, then the rest.
int Prominence(UpdateStage stage) {
  switch (stage) {
    case UpdateStage::kUploading:
    case UpdateStage::kWaiting:
    case UpdateStage::kWriting:
    case UpdateStage::kRestarting: return 0;
    case UpdateStage::kFailed:
    case UpdateStage::kNotUpdated:
    case UpdateStage::kSkipped: return 1;
    case UpdateStage::kUpdated: return 2;
    case UpdateStage::kReady: return 3;
  }
  return 3;
}

UpdateStage StageOf(UpdateState state) {
  switch (state) {
    case UpdateState::kUpload: return UpdateStage::kUploading;
    case UpdateState::kWait: return UpdateStage::kWaiting;
    case UpdateState::kWriting: return UpdateStage::kWriting;
    case UpdateState::kFinish: return UpdateStage::kRestarting;
    case UpdateState::kFail: return UpdateStage::kFailed;
    case UpdateState::kSkipped: return UpdateStage::kSkipped;
  }
  return UpdateStage::kFailed;
}

// The status of a stage as a plain line tells it: the UPDATE column's word
// without the percentage.
std::string StageText(const UpdateProgressMsg& msg) {
  switch (msg.state) {
    case UpdateState::kUpload: return "Uploading";
    case UpdateState::kWriting: return "Writing..";
    default: return ProgressText(msg);
  }
}

// At most `columns` bytes, cut between characters: a line that wraps would
// throw off the count of lines the next redraw moves back over.
std::string FitWidth(std::string line, int columns) {
  const auto width = static_cast<std::size_t>(std::max(columns, 1));
  if (line.size() <= width) return line;
  std::size_t cut = width;
  while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
  line.resize(cut);
  return line;
}

}  // namespace

UpdateDisplay::UpdateDisplay(std::FILE* out, std::function<TerminalSize()> terminalSize, bool colour,
                             std::function<std::string()> timeText)
    : m_out(out),
      m_terminalSize(std::move(terminalSize)),
      m_colour(colour && m_terminalSize),
      m_timeText(timeText ? std::move(timeText) : [] { return InventoryTimeText(InventoryNow()); }) {}

void UpdateDisplay::WritePlainLine(const Camera& camera) {
  // A log read later tells from the times how long each stage took.
  std::fprintf(m_out, "%s  %s\n", m_timeText().c_str(), LineOf(camera).c_str());
}

void UpdateDisplay::AddCamera(const MacBytes& mac, const std::string& address) {
  m_cameras.push_back({mac, address});
  ++m_counts[static_cast<std::size_t>(UpdateStage::kReady)];
  if (m_terminalSize) {
    m_dirty = true;
  } else {
    WritePlainLine(m_cameras.back());
  }
}

void UpdateDisplay::OnProgress(const MacBytes& mac, const UpdateProgressMsg& msg, Clock::time_point now) {
  // The live block shows the percentage; a plain line only the stage.
  Change(mac, StageOf(msg.state), m_terminalSize ? ProgressText(msg) : StageText(msg), now);
}

void UpdateDisplay::OnSettled(const MacBytes& mac, const std::string& text, bool updated, Clock::time_point now) {
  Change(mac, updated ? UpdateStage::kUpdated : UpdateStage::kNotUpdated, text, now);
}

void UpdateDisplay::Change(const MacBytes& mac, UpdateStage stage, std::string status, Clock::time_point now) {
  for (Camera& camera : m_cameras) {
    if (camera.mac != mac) continue;
    const bool newStage = camera.stage != stage;
    if (!newStage && camera.status == status) return;
    --m_counts[static_cast<std::size_t>(camera.stage)];
    ++m_counts[static_cast<std::size_t>(stage)];
    camera.stage = stage;
    camera.status = std::move(status);
    if (m_terminalSize) {
      m_dirty = true;
      Flush(now);
    } else if (newStage) {
      WritePlainLine(camera);
      std::fflush(m_out);
    }
    return;
  }
}

std::string UpdateDisplay::LineOf(const Camera& camera) const {
  // A status can carry a camera's text (the firmware it came back with).
  const std::string status = m_terminalSize ? EscapeForDisplay(camera.status) : camera.status;
  char head[64];
  std::snprintf(head, sizeof head, "%s  %-15s  ", FormatMacUpper(camera.mac).c_str(), camera.address.c_str());
  return head + status;
}

std::string UpdateDisplay::Summary() const {
  std::string text = "Update: " + std::to_string(m_cameras.size()) + " camera(s)";
  const char* separator = ": ";
  for (std::size_t stage = 0; stage < kUpdateStageCount; ++stage) {
    if (m_counts[stage] == 0) continue;
    text += separator + std::to_string(m_counts[stage]) + " " + kStageWords[stage];
    separator = ", ";
  }
  return text;
}

std::vector<std::string> UpdateDisplay::Frame(const TerminalSize& size) const {
  // One row stays free: a block as high as the terminal would scroll its top away.
  const auto room = static_cast<std::size_t>(std::max(size.rows - 1, 2));
  std::vector<const Camera*> order;
  order.reserve(m_cameras.size());
  for (const Camera& camera : m_cameras) order.push_back(&camera);
  std::stable_sort(order.begin(), order.end(),
                   [](const Camera* a, const Camera* b) { return Prominence(a->stage) < Prominence(b->stage); });

  std::vector<std::string> lines = {FitWidth(Summary(), size.columns - 1)};
  // The note tells what a key does now ("Ctrl+C again to end now"): it is
  // wrapped over lines of its own, never cut, and the cameras make room.
  if (!m_note.empty()) {
    const std::string wrapped = WrapHelpText(m_note, static_cast<std::size_t>(std::max(size.columns - 1, 1)));
    for (std::size_t start = 0; start <= wrapped.size();) {
      const std::size_t end = std::min(wrapped.find('\n', start), wrapped.size());
      lines.push_back(wrapped.substr(start, end - start));
      start = end + 1;
    }
    // On a terminal too small for it, what fits: the block never outgrows it.
    if (lines.size() + 1 > room) lines.resize(room - 1);
  }
  const std::size_t head = lines.size();
  const std::size_t left = room > head ? room - head : 1;
  const bool folds = order.size() > left;
  const std::size_t shown = folds ? left - 1 : order.size();
  // Coloured once cut to the width, so no colour is cut off.
  auto coloured = [this](const std::string& line, UpdateStage stage) {
    const bool failed = stage == UpdateStage::kFailed || stage == UpdateStage::kNotUpdated;
    if (failed) return Red(line, m_colour);
    return stage == UpdateStage::kUpdated ? Green(line, m_colour) : line;
  };
  for (std::size_t i = 0; i < shown; ++i) {
    lines.push_back(coloured(FitWidth(LineOf(*order[i]), size.columns - 1), order[i]->stage));
  }
  if (folds) {
    std::array<int, kUpdateStageCount> rest{};
    for (std::size_t i = shown; i < order.size(); ++i) ++rest[static_cast<std::size_t>(order[i]->stage)];
    std::string fold = "... " + std::to_string(order.size() - shown) + " more";
    const char* separator = ": ";
    for (std::size_t stage = 0; stage < kUpdateStageCount; ++stage) {
      if (rest[stage] == 0) continue;
      fold += separator + std::to_string(rest[stage]) + " " + kStageWords[stage];
      separator = ", ";
    }
    lines.push_back(std::move(fold));
  }
  if (folds) lines.back() = FitWidth(std::move(lines.back()), size.columns - 1);
  return lines;
}

void UpdateDisplay::Redraw() {
  const std::vector<std::string> lines = Frame(m_terminalSize());
  // Back to the block's first line, each line anew, then whatever the last
  // block left below it cleared.
  if (m_drawnLines > 0) std::fprintf(m_out, "\x1b[%dA", m_drawnLines);
  for (const std::string& line : lines) std::fprintf(m_out, "\r\x1b[2K%s\n", line.c_str());
  std::fprintf(m_out, "\x1b[J");
  std::fflush(m_out);
  m_drawnLines = static_cast<int>(lines.size());
  m_dirty = false;
}

void UpdateDisplay::Flush(Clock::time_point now) {
  if (!m_terminalSize || !m_dirty || now - m_lastDraw < kRedrawEvery) return;
  m_lastDraw = now;
  Redraw();
}

void UpdateDisplay::SetNote(std::string note) {
  m_note = std::move(note);
  m_dirty = true;
}

void UpdateDisplay::Finish() {
  if (m_terminalSize && (m_dirty || m_drawnLines == 0)) Redraw();
}

}  // namespace norvane::cli

/*
 * Keeps one entry per camera of a rollout and turns the entries into a retry list, a one-line
 * summary and JSON. BeginBatch must come first, since it creates or resets the entries; progress
 * messages then stamp times and failures, and the proof, or the finding that a camera needs no
 * update, settles the outcome. A run ended early gives each entry still pending a reason for how
 * it was left. All of them look a camera up by MAC address through an index into the entry list,
 * and an event for a camera not in the report is ignored.
 */
#include "session/RolloutReport.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <ctime>
#include <sstream>
#include <utility>

#include "base/JsonText.h"
#include "base/MachineJson.h"
#include "discovery/CameraText.h"
#include "discovery/ShownPhrases.h"

namespace norvane {

std::string_view ToString(RolloutOutcome outcome) {
  switch (outcome) {
    case RolloutOutcome::kPending: return "pending";
    case RolloutOutcome::kUpdated: return "updated";
    case RolloutOutcome::kUnchanged: return "version unchanged";
    case RolloutOutcome::kNotBack: return "not back";
    case RolloutOutcome::kNoRestart: return "not restarted";
    case RolloutOutcome::kFailed: return "failed";
    case RolloutOutcome::kSkipped: return "skipped";
    case RolloutOutcome::kDisputed: return "disputed";
    case RolloutOutcome::kAlreadyOn: return "already on version";
  }
  return "unknown";
}

std::string AlreadyOnText(const std::string& firmware) { return "Already on " + firmware; }

namespace {

// "2026-12-15T21:48:54.123Z", or null when the moment never came.
nlohmann::ordered_json TimeText(const std::optional<CameraRollout::WallClock::time_point>& at) {
  if (!at) return nullptr;
  const auto since = at->time_since_epoch();
  const std::time_t seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
  // Whole seconds are cut, not rounded, and the remainder becomes the fraction: 5123 ms after the
  // epoch is second 5 and ".123".
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(since).count() % 1000;
  std::tm utc{};
  ::gmtime_r(&seconds, &utc);
  char text[40];
  const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
  // Writes over the terminator strftime left at `n`, so the fraction joins the 19 characters of
  // date and time.
  std::snprintf(text + n, sizeof text - n, ".%03dZ", static_cast<int>(millis));
  return text;
}

nlohmann::ordered_json TextOrNull(const std::string& text) {
  return text.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(text);
}

}  // namespace

// List and index are emptied together: a place left in the index would point past the end of the
// emptied list.
void RolloutReport::Clear() {
  m_cameras.clear();
  m_index.clear();
  m_image = {};
  m_plan = {};
}

void RolloutReport::BeginBatch(const RolloutImage& image, const RolloutPlan& plan,
                               const std::vector<std::pair<CameraPacket, std::string>>& cameras) {
  // The report carries the image and plan of the latest batch only, also for cameras whose entries
  // stem from an earlier one.
  m_image = image;
  m_plan = plan;
  for (const auto& [record, address] : cameras) {
    const MacBytes mac = record.Get(fields::macAddr);
    CameraRollout* entry = FindMutable(mac);
    if (!entry) {
      // The place is taken before the entry is appended, so the third camera gets place 2.
      // Appending may move the whole list, so a pointer got from Find must not be kept across
      // BeginBatch.
      m_index.emplace(mac, m_cameras.size());
      entry = &m_cameras.emplace_back();
    }
    // The count is saved because the reset below wipes the whole entry, with the times, reason and
    // outcome of the earlier attempt. A camera failed on attempt 1 starts again as pending with
    // attempts 2.
    const int attempts = entry->attempts;
    *entry = CameraRollout{};
    entry->mac = mac;
    entry->address = address;
    entry->firmwareBefore = FirmwareText(record);
    entry->attempts = attempts + 1;
  }
}

CameraRollout* RolloutReport::FindMutable(const MacBytes& mac) {
  // Shares the one lookup in Find. Casting the const away is allowed because this method is itself
  // not const, so the entry is not a const object.
  return const_cast<CameraRollout*>(std::as_const(*this).Find(mac));
}

const CameraRollout* RolloutReport::Find(const MacBytes& mac) const {
  const auto found = m_index.find(mac);
  return found == m_index.end() ? nullptr : &m_cameras[found->second];
}

void RolloutReport::OnProgress(const MacBytes& mac, const UpdateProgressMsg& msg,
                               CameraRollout::WallClock::time_point now) {
  CameraRollout* entry = FindMutable(mac);
  if (!entry) return;
  switch (msg.state) {
    case UpdateState::kUpload:
      // Only the first upload message sets the start; later ones must not move it.
      if (!entry->uploadStarted) entry->uploadStarted = now;
      break;
    case UpdateState::kWait:
    case UpdateState::kWriting:  // its first write report says too that the camera has the whole image
      if (!entry->uploadEnded) entry->uploadEnded = now;
      break;
    case UpdateState::kFinish:
      // Covers a camera whose finish arrives with no wait or write message before it. The outcome
      // stays pending here: a finished write is not yet an update, only the proof decides that.
      if (!entry->uploadEnded) entry->uploadEnded = now;
      entry->writeEnded = now;
      break;
    case UpdateState::kFail:
      entry->outcome = RolloutOutcome::kFailed;
      entry->reason = msg.reason.empty() ? "the update failed" : std::string(msg.reason);
      break;
    case UpdateState::kSkipped:
      entry->outcome = RolloutOutcome::kSkipped;
      entry->reason = std::string(msg.reason);
      break;
  }
}

void RolloutReport::OnProof(const FirmwareProof::Settled& settled) {
  CameraRollout* entry = FindMutable(settled.mac);
  if (!entry) return;
  // Taken over whatever the outcome; when it is empty, the JSON shows null.
  entry->firmwareAfter = settled.firmwareAfter;
  switch (settled.outcome) {
    case ProofOutcome::kWaiting: break;
    case ProofOutcome::kUpdated: entry->outcome = RolloutOutcome::kUpdated; break;
    case ProofOutcome::kUnchanged:
      entry->outcome = RolloutOutcome::kUnchanged;
      entry->reason = "it came back on the firmware it had";
      break;
    case ProofOutcome::kNotBack:
      entry->outcome = RolloutOutcome::kNotBack;
      entry->reason = "it did not answer after writing the image";
      break;
    case ProofOutcome::kNoRestart:
      entry->outcome = RolloutOutcome::kNoRestart;
      entry->reason = "it answered after writing the image but did not restart within the time";
      break;
    case ProofOutcome::kDisputed:
      entry->outcome = RolloutOutcome::kDisputed;
      entry->answeredFrom = settled.answeredFrom;
      entry->reason = "another address answered with its MAC address: " + AddressList(settled.answeredFrom);
      break;
  }
}

void RolloutReport::OnAlreadyOn(const MacBytes& mac) {
  CameraRollout* entry = FindMutable(mac);
  if (!entry) return;
  entry->outcome = RolloutOutcome::kAlreadyOn;
  // Nothing was sent, so both firmware texts are the same, and the JSON shows what the camera runs
  // instead of null.
  entry->firmwareAfter = entry->firmwareBefore;
}

// The stages are tested from the last back to the first, because a camera that ended its write
// also has its upload end set; testing that first would give it the wrong reason. The first two
// cases leave the outcome pending, so a later proof can still settle it.
void RolloutReport::OnRunStopped() {
  for (CameraRollout& entry : m_cameras) {
    if (entry.outcome != RolloutOutcome::kPending) continue;
    if (entry.writeEnded) {
      entry.holdsImage = true;
      entry.reason = "the run was stopped after it wrote the image, before it came back: it may restart on the image";
    } else if (entry.uploadEnded) {
      entry.holdsImage = true;
      entry.reason = "the run was stopped while it wrote the image: it holds the image and may restart on it";
    } else if (entry.uploadStarted) {
      entry.holdsImage = false;
      entry.outcome = RolloutOutcome::kFailed;
      entry.reason = "the run was stopped during its upload, before the camera confirmed the whole image";
    } else {
      entry.outcome = RolloutOutcome::kSkipped;
      entry.reason = "the run was stopped before it started";
    }
  }
}

std::vector<MacBytes> RolloutReport::HoldingImage() const {
  std::vector<MacBytes> macs;
  for (const CameraRollout& entry : m_cameras) {
    // The outcome is tested too because OnProof leaves `holdsImage` set: a camera that came back
    // after the stop must drop out of this list.
    if (entry.outcome == RolloutOutcome::kPending && entry.holdsImage.value_or(false)) macs.push_back(entry.mac);
  }
  return macs;
}

bool RolloutReport::OffersRetry(RolloutOutcome outcome) {
  // With no default case, a compiler can warn when a new outcome is not sorted into either group.
  switch (outcome) {
    case RolloutOutcome::kFailed:
    case RolloutOutcome::kSkipped:
    case RolloutOutcome::kUnchanged:
    case RolloutOutcome::kNotBack:
    case RolloutOutcome::kNoRestart: return true;
    case RolloutOutcome::kPending:
    case RolloutOutcome::kUpdated:
    case RolloutOutcome::kDisputed:
    case RolloutOutcome::kAlreadyOn: return false;
  }
  return false;
}

std::vector<MacBytes> RolloutReport::ToRetry() const {
  std::vector<MacBytes> macs;
  for (const CameraRollout& entry : m_cameras) {
    if (OffersRetry(entry.outcome)) macs.push_back(entry.mac);
  }
  return macs;
}

std::string RolloutReport::Summary() const {
  const auto pending = [](const CameraRollout& entry) { return entry.outcome == RolloutOutcome::kPending; };
  // One pending camera is enough for an empty text, so a stopped run that left a camera holding
  // the image has no summary until that camera settles.
  if (m_cameras.empty() || std::any_of(m_cameras.begin(), m_cameras.end(), pending)) return {};
  std::vector<std::pair<long, std::string_view>> counts;
  // This list is kept by hand: an outcome missing from it would be left out of the summary without
  // any warning.
  for (RolloutOutcome outcome :
       {RolloutOutcome::kUpdated, RolloutOutcome::kAlreadyOn, RolloutOutcome::kUnchanged, RolloutOutcome::kNotBack,
        RolloutOutcome::kNoRestart, RolloutOutcome::kFailed, RolloutOutcome::kSkipped, RolloutOutcome::kDisputed}) {
    counts.emplace_back(std::count_if(m_cameras.begin(), m_cameras.end(),
                                      [outcome](const CameraRollout& entry) { return entry.outcome == outcome; }),
                        ToString(outcome));
  }
  return CommandSummary("Update", counts);
}

void RolloutReport::WriteJson(std::ostream& out) const {
  // The ordered type keeps keys in the order they are assigned, so the order of these statements
  // is the order in the file.
  nlohmann::ordered_json report;
  report[kJsonSchemaKey] = kJsonSchemaVersion;
  report["image"] = {{"file", m_image.fileName}, {"size", m_image.size}, {"sha256", m_image.sha256Hex}};
  report["plan"] = {{"parallel", m_plan.parallel}, {"canary", m_plan.canary}, {"max_failures", m_plan.maxFailures}};
  nlohmann::ordered_json cameras = nlohmann::ordered_json::array();
  for (const CameraRollout& entry : m_cameras) {
    nlohmann::ordered_json camera;
    camera["mac"] = FormatMacUpper(entry.mac);
    camera["address"] = entry.address;
    camera["firmware_before"] = entry.firmwareBefore;
    camera["firmware_after"] = TextOrNull(entry.firmwareAfter);
    camera["outcome"] = ToString(entry.outcome);
    camera["attempts"] = entry.attempts;
    camera["upload_started"] = TimeText(entry.uploadStarted);
    camera["upload_ended"] = TimeText(entry.uploadEnded);
    camera["write_ended"] = TimeText(entry.writeEnded);
    camera["reason"] = TextOrNull(entry.reason);
    // Left out unless the run was stopped with the camera at work, so a missing key differs from
    // false, which means the upload was cut short.
    if (entry.holdsImage) camera["holds_image"] = *entry.holdsImage;
    if (!entry.answeredFrom.empty()) {
      nlohmann::ordered_json addresses = nlohmann::ordered_json::array();
      for (const Ipv4Octets& address : entry.answeredFrom) addresses.push_back(FormatIpAddr(address));
      camera["answered_from"] = std::move(addresses);
    }
    cameras.push_back(std::move(camera));
  }
  report["cameras"] = std::move(cameras);
  out << DumpJson(report, 2) << "\n";
}

// Measures a sample made by the real WriteJson, so the estimate follows changes in the layout. A
// new optional field counts in full only if the sample entry fills it too.
std::size_t RolloutReport::ExpectedJsonSize(const RolloutImage& image, const RolloutPlan& plan, std::size_t cameras) {
  // A firmware text is at most 21 bytes of the record, each shown at worst as
  // a four-character escape whose backslash JSON doubles.
  const std::string longestFirmware(84, '\\');
  const auto now = CameraRollout::WallClock::now();
  CameraRollout entry;
  entry.mac = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  entry.address = "255.255.255.255";
  entry.firmwareBefore = longestFirmware;
  entry.firmwareAfter = longestFirmware;
  entry.outcome = RolloutOutcome::kUnchanged;
  entry.reason = std::string(256, 'x');
  entry.answeredFrom.assign(2, Ipv4Octets{255, 255, 255, 255});
  entry.attempts = 100;
  // Any moment serves, as the text is 24 characters long for every four-digit year; an unset time
  // would be written as the shorter null.
  entry.uploadStarted = entry.uploadEnded = entry.writeEnded = now;
  RolloutReport sample;
  sample.m_image = image;
  sample.m_plan = plan;
  // The index stays empty, since WriteJson walks the list and looks nothing up.
  sample.m_cameras.assign(cameras, entry);
  std::ostringstream json;
  sample.WriteJson(json);
  return json.str().size();
}

}  // namespace norvane

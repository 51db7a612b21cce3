#include "FirmwareVersionScanner.h"

#include <algorithm>
#include <cstring>

namespace norvane::camsim {

namespace {

// True when no proper prefix of `text` is also its suffix: a mismatch then
// never leaves a partial match to go on from, so matching restarts at the
// mismatching byte, with no table.
constexpr bool HasNoBorder(std::string_view text) {
  for (std::size_t length = 1; length < text.size(); ++length) {
    if (text.substr(0, length) == text.substr(text.size() - length)) return false;
  }
  return true;
}
static_assert(HasNoBorder(FirmwareVersionScanner::kMarker));

bool EndsVersion(std::uint8_t byte) { return byte < 0x20 || byte > 0x7E; }  // NUL, CR, LF among them

}  // namespace

void FirmwareVersionScanner::Feed(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty() && m_phase != Phase::kDone) {
    const std::size_t used = m_phase == Phase::kSeeking ? Seek(bytes) : Read(bytes);
    bytes = bytes.subspan(used);
  }
}

std::size_t FirmwareVersionScanner::Seek(std::span<const std::uint8_t> bytes) {
  std::size_t at = 0;
  if (m_matched == 0) {
    // Most of an image holds no marker: skip to the next byte that could start one.
    const void* start = std::memchr(bytes.data(), kMarker[0], bytes.size());
    if (start == nullptr) return bytes.size();
    at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(start) - bytes.data());
  }
  for (; at < bytes.size(); ++at) {
    const auto expected = static_cast<std::uint8_t>(kMarker[m_matched]);
    if (bytes[at] == expected) {
      if (++m_matched == kMarker.size()) {
        m_phase = Phase::kReading;
        return at + 1;
      }
    } else if (m_matched > 0) {
      m_matched = 0;
      return at;  // the mismatching byte may start the marker itself
    }
  }
  return bytes.size();
}

std::size_t FirmwareVersionScanner::Read(std::span<const std::uint8_t> bytes) {
  const auto end = std::find_if(bytes.begin(), bytes.end(), EndsVersion);
  const auto taken = static_cast<std::size_t>(end - bytes.begin());
  const std::size_t room = kMaxVersionBytes - m_version.size();
  m_version.append(reinterpret_cast<const char*>(bytes.data()), std::min(taken, room));
  if (end != bytes.end() || m_version.size() == kMaxVersionBytes) m_phase = Phase::kDone;
  return bytes.size();  // all of it is version, or the version is complete
}

std::optional<std::string> FirmwareVersionScanner::Version() const {
  if (m_phase == Phase::kSeeking || m_version.empty()) return std::nullopt;
  return m_version;
}

}  // namespace norvane::camsim

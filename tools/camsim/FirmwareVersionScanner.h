// Finds the firmware version an image names, as the image streams through: the
// text after the first "FIRMWARE-VERSION=" in it, up to a NUL, CR or LF, any
// other byte that is not printable ASCII, or the image's end, and at most 20
// bytes of it (the reply's firmware field holds 20 and a NUL). The marker may
// be split across pieces; nothing but the marker's progress and the version so
// far is kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace norvane::camsim {

class FirmwareVersionScanner {
 public:
  static constexpr std::string_view kMarker = "FIRMWARE-VERSION=";
  static constexpr std::size_t kMaxVersionBytes = 20;

  // Takes the next piece of the image.
  void Feed(std::span<const std::uint8_t> bytes);

  // The version, once the image is over (no more Feed): nothing when the image
  // has no marker, or when the first marker is followed by no text at all.
  std::optional<std::string> Version() const;

 private:
  enum class Phase { kSeeking, kReading, kDone };

  std::size_t Seek(std::span<const std::uint8_t> bytes);
  std::size_t Read(std::span<const std::uint8_t> bytes);

  Phase m_phase = Phase::kSeeking;
  std::size_t m_matched = 0;  // marker bytes matched so far
  std::string m_version;
};

}  // namespace norvane::camsim

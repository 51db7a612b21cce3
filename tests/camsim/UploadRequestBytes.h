// The firmware upload as the desktop program sends it, built by hand from its
// sixteen header lines for the tests (independently of the simulator's check),
// and the SHA-256 the simulator should log for an image.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace norvane::camsim::testing {

// The header of an upload to `address` of `fileName`, declaring `contentLength`.
std::string DesktopUploadHeader(std::string_view address, std::string_view fileName, std::string_view contentLength);
// The 52 bytes that follow the image.
std::string DesktopUploadTrailer();
// Header, image and trailer, with the Content-Length that matches them.
std::string DesktopUpload(std::string_view address, std::string_view fileName, std::string_view image);

// `length` bytes that look like an image and differ from position to position.
std::string SampleImage(std::size_t length, std::uint32_t seed = 1);

// SHA-256 in lower-case hex, computed in one go.
std::string Sha256Of(std::string_view bytes);

inline std::span<const std::uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Feeds `request` to an upload check in pieces of at most `piece` bytes until
// it is finished, all bytes are used, or it stops taking them.
template <typename Check>
void FeedInPieces(Check& check, std::string_view request, std::size_t piece) {
  std::span<const std::uint8_t> rest = AsBytes(request);
  while (!rest.empty() && !check.Facts().Finished()) {
    const std::size_t used = check.Feed(rest.first(std::min(piece, rest.size())));
    if (used == 0) break;
    rest = rest.subspan(used);
  }
}

}  // namespace norvane::camsim::testing

// The bytes of a firmware upload: a multipart POST whose header block runs
// straight into the form part (no blank line before the boundary line), the
// image unchanged, and a 52-byte trailer ending in four zero bytes. Cameras
// take exactly this shape, so it is reproduced byte for byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace norvane {

inline constexpr std::size_t UPLOAD_SEGMENT_SIZE = 1460;  // the first send: header and the image's start
inline constexpr std::size_t UPLOAD_CHUNK_SIZE = 1452;    // every later send
inline constexpr std::size_t UPLOAD_TRAILER_SIZE = 52;
inline constexpr std::size_t UPLOAD_HEADER_MAX = 1023;

// The header for `address` (dotted text, used bare in Referer and Host), an
// image of `imageSize` bytes and the file name `fileName` (as HeaderFileName
// makes it). Empty when the filled header would exceed UPLOAD_HEADER_MAX bytes.
std::string BuildUploadHeader(std::string_view address, std::size_t imageSize, std::string_view fileName);

// The file name as the part header carries it inside filename="...". A Linux
// file name may hold any byte but '/' and NUL; a double quote would end the
// quoted name early and a control byte (CR and LF above all) would break the
// header line or start a new one, so each of them (0x00-0x1F, '"', 0x7F)
// becomes '_'. Every other byte, UTF-8 included, stays as it is.
std::string HeaderFileName(std::string_view fileName);

// "\r\n--...--\r\n" and four zero bytes.
const std::array<std::uint8_t, UPLOAD_TRAILER_SIZE>& UploadTrailer();

// The last component of a path.
std::string_view FileNameOf(std::string_view path);

// One chunk's bytes where they already are, in at most two pieces: the header
// and the image's start; image bytes; the image's end and the trailer's start;
// or trailer bytes. `second` is empty when one piece holds it all.
struct UploadChunk {
  std::span<const std::uint8_t> first;
  std::span<const std::uint8_t> second;
  std::size_t Size() const { return first.size() + second.size(); }
};

// Cuts header + image + trailer into the chunks of one upload: one first
// segment of UPLOAD_SEGMENT_SIZE bytes (header and image start), then chunks of
// at most UPLOAD_CHUNK_SIZE bytes. The image is read in place, never copied whole.
class UploadStream {
 public:
  UploadStream(std::string_view header, std::span<const std::uint8_t> image);

  // The next chunk, in place; of size 0 when everything has been handed out.
  // Its pieces stay valid as long as the stream, its header and the image.
  UploadChunk NextChunk();
  // The next chunk in one piece (copied when it has two, valid until the next
  // call); empty when everything has been handed out.
  std::span<const std::uint8_t> Next();
  // Bytes of the first segment and of everything after it.
  std::size_t HeadSize() const { return m_headSize; }
  std::size_t ContentSize() const { return m_contentSize; }

 private:
  std::span<const std::uint8_t> m_image;
  std::size_t m_imageInHead;
  std::size_t m_headSize;
  std::size_t m_contentSize;
  std::size_t m_position = 0;  // in the content
  bool m_headDone = false;
  std::string m_headBytes;
  std::array<std::uint8_t, UPLOAD_SEGMENT_SIZE> m_scratch{};
};

// The upload percentage after `sent` bytes of an image of `total` bytes:
// sent / total x 100, truncated. Header and trailer count, so it passes 100.
int UploadPercent(std::int64_t total, std::int64_t sent);

}  // namespace norvane

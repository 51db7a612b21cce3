/*
 * Produces the bytes of one firmware upload and cuts them into sends. BuildUploadHeader makes the
 * text before the image, UploadTrailer the fixed bytes after it. UploadStream keeps its own copy
 * of the header and hands out views in order: header and image start, then the rest of the image
 * and the trailer, which one position walks through as a single run.
 */
#include "update/UploadRequest.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace norvane {

namespace {

constexpr const char* kHeaderFormat =
    "POST /appupdate.cgi HTTP/1.1\r\n"
    "Accept: text/html, application/xhtml+xml, */*\r\n"
    "Referer: %s/system_update.html\r\n"
    "Accept-Language: ko-KR\r\n"
    "User-Agent: Mozilla/5.0 (Windows NT 6.1; WOW64; Trident/7.0; rv:11.0) like Gecko\r\n"
    "Content-Type: multipart/form-data; boundary=---------------------------7e02562851ee6\r\n"
    "Accept-Encoding: gzip, deflate\r\n"
    "Host: %s\r\n"
    "Content-Length: %lld\r\n"
    "DNT: 1\r\n"
    "Connection: Keep-Alive\r\n"
    "Cache-Control: no-cache\r\n"
    "-----------------------------7e02562851ee6\r\n"
    "Content-Disposition: form-data; name=\"upfile\"; filename=\"%s\"\r\n"
    "Content-Type: application/octet-stream\r\n"
    "\r\n";

}  // namespace

std::string HeaderFileName(std::string_view fileName) {
  std::string name(fileName);
  for (char& c : name) {
    // A plain char may be signed; UTF-8 bytes from 0x80 up would then be negative, count as below
    // 0x20 and turn into '_'.
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F || c == '"') c = '_';
  }
  return name;
}

std::string BuildUploadHeader(std::string_view address, std::size_t imageSize, std::string_view fileName) {
  const std::string a(address), f = HeaderFileName(fileName);
  char header[UPLOAD_HEADER_MAX + 1];
  const std::size_t contentLength = imageSize + UPLOAD_TRAILER_SIZE;
  const int length = std::snprintf(header, sizeof header, kHeaderFormat, a.c_str(), a.c_str(),
                                   static_cast<long long>(contentLength), f.c_str());
  // snprintf returns the length the whole text needs even when it was cut, so 1023 bytes pass and
  // 1024 are refused.
  if (length < 0 || static_cast<std::size_t>(length) > UPLOAD_HEADER_MAX) return {};
  return std::string(header, static_cast<std::size_t>(length));
}

const std::array<std::uint8_t, UPLOAD_TRAILER_SIZE>& UploadTrailer() {
  static const auto trailer = [] {
    std::array<std::uint8_t, UPLOAD_TRAILER_SIZE> t{};
    const char text[] = "\r\n-----------------------------7e02562851ee6--\r\n";
    std::memcpy(t.data(), text, sizeof text - 1);  // the last four bytes stay zero
    return t;
  }();
  return trailer;
}

std::string_view FileNameOf(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// With a 700-byte header and a 2200-byte image, 760 image bytes fill the first segment; the
// content is the other 1440 plus the 52-byte trailer, 1492 in all. The inner min keeps a header
// above 1460 bytes from wrapping the subtraction.
UploadStream::UploadStream(std::string_view header, std::span<const std::uint8_t> image)
    : m_image(image), m_headBytes(header) {
  // A tiny image ends inside the first segment; the segment is then only as
  // long as header and image, and the trailer follows on its own.
  m_imageInHead = std::min(image.size(), UPLOAD_SEGMENT_SIZE - std::min(header.size(), UPLOAD_SEGMENT_SIZE));
  m_headSize = header.size() + m_imageInHead;
  m_contentSize = image.size() - m_imageInHead + UPLOAD_TRAILER_SIZE;
}

UploadChunk UploadStream::NextChunk() {
  UploadChunk chunk;
  if (!m_headDone) {
    m_headDone = true;
    chunk = {{reinterpret_cast<const std::uint8_t*>(m_headBytes.data()), m_headBytes.size()},
             m_image.first(m_imageInHead)};
  } else if (m_position < m_contentSize) {
    const std::size_t length = std::min(UPLOAD_CHUNK_SIZE, m_contentSize - m_position);
    const std::size_t imageRest = m_image.size() - m_imageInHead;
    // With 1440 image bytes left after the head, the first content chunk takes them and 12 trailer
    // bytes; the next has no image left and takes the other 40 from trailer offset 1452 - 1440 =
    // 12.
    const std::size_t fromImage = m_position < imageRest ? std::min(length, imageRest - m_position) : 0;
    std::span<const std::uint8_t> trailer;
    if (length > fromImage) {
      // The trailer starts where the image ends: at content position imageRest.
      trailer = std::span(UploadTrailer()).subspan(m_position + fromImage - imageRest, length - fromImage);
    }
    if (fromImage > 0) {
      chunk = {m_image.subspan(m_imageInHead + m_position, fromImage), trailer};
    } else {
      chunk = {trailer, {}};
    }
    m_position += length;
  }
  // Keeps an empty first piece from standing before a filled second one; Next relies on this when
  // it returns the first piece alone.
  if (chunk.first.empty()) std::swap(chunk.first, chunk.second);
  return chunk;
}

std::span<const std::uint8_t> UploadStream::Next() {
  const UploadChunk chunk = NextChunk();
  if (chunk.second.empty()) return chunk.first;
  // Two pieces come only as the first segment or as the image's end with trailer bytes, at most
  // 1460 bytes together, so they fit the scratch buffer.
  std::memcpy(m_scratch.data(), chunk.first.data(), chunk.first.size());
  std::memcpy(m_scratch.data() + chunk.first.size(), chunk.second.data(), chunk.second.size());
  return {m_scratch.data(), chunk.Size()};
}

int UploadPercent(std::int64_t total, std::int64_t sent) {
  if (total <= 0) return 100;
  return static_cast<int>(static_cast<double>(sent) / static_cast<double>(total) * 100.0);
}

}  // namespace norvane

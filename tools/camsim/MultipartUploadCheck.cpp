/*
 * Reads the request header in the constructor and the body through Feed, as a state machine over
 * m_part. Feed hands bytes to the current state's handler, which says how many it used and may
 * move on: data up to a boundary, the two bytes after it, a part's header, then data again or the
 * epilogue. EndOfBody judges the form once Content-Length bytes are counted.
 */
#include "MultipartUploadCheck.h"

#include <algorithm>
#include <charconv>

#include "HttpHeaderText.h"
#include "UploadRequestCheck.h"

namespace norvane::camsim {

namespace {

constexpr std::size_t kMaxBoundaryLength = 70;  // the longest a form boundary may be
constexpr std::uint8_t kLineEnd[] = {'\r', '\n'};

// For an unsigned value from_chars takes no sign or leading blank, so "+5" fails; "12a" stops at
// the letter and fails the end check.
std::optional<std::uint64_t> ParseLength(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || text.size() > UploadRequestCheck::kMaxLengthDigits || ec != std::errc{} ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

// The name the form gives a file may carry the sender's directory.
std::string WithoutDirectory(const std::string& name) {
  const std::size_t slash = name.find_last_of("/\\");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

}  // namespace

MultipartUploadCheck::MultipartUploadCheck(std::string_view header) { ReadHeader(header); }

void MultipartUploadCheck::ReadHeader(std::string_view header) {
  const auto block = SplitHeaderBlock(header);
  if (!block) return Reject("bad-form", "a header line is not \"name: value\"");
  if (block->firstLine != "POST /appupdate.cgi HTTP/1.1" && block->firstLine != "POST /appupdate.cgi HTTP/1.0") {
    return Reject("header-mismatch", "the request is not \"POST /appupdate.cgi\": " + std::string(block->firstLine));
  }
  std::optional<std::string> boundary;
  std::optional<std::uint64_t> length;
  for (const HeaderField& field : block->fields) {
    if (SameHeaderName(field.name, "Content-Type")) {
      if (!SameHeaderName(HeaderMainValue(field.value), "multipart/form-data")) {
        return Reject("bad-form", "the body is not multipart/form-data");
      }
      boundary = HeaderParameter(field.value, "boundary");
    } else if (SameHeaderName(field.name, "Content-Length")) {
      length = ParseLength(field.value);
      if (!length) return Reject("bad-content-length", "Content-Length is not a number: " + std::string(field.value));
    } else if (SameHeaderName(field.name, "Transfer-Encoding")) {
      return Reject("bad-form", "a body in chunks is not taken; send Content-Length");
    } else if (SameHeaderName(field.name, "Expect")) {
      m_wantsContinue = SameHeaderName(field.value, "100-continue");
    }
  }
  if (!boundary || boundary->empty() || boundary->size() > kMaxBoundaryLength) {
    return Reject("bad-form", "the Content-Type names no usable boundary");
  }
  if (!length) return Reject("bad-content-length", "there is no Content-Length");
  m_contentLength = *length;
  // For the boundary "X" the scanner looks for "\r\n--X", so "--X" in the middle of a line of
  // image data does not end the part. The line end given below goes straight to the scanner, not
  // through Feed, and so does not count against Content-Length.
  m_scanner.emplace("\r\n--" + *boundary);
  // The first boundary opens the body without a line end of its own; give it one.
  m_scanner->Scan(kLineEnd, [](std::span<const std::uint8_t>) {});
  EnterBody();
  // Without a body Feed would never reach EndOfBody. The call has to follow EnterBody, because
  // EndOfBody acts only in the body state; it then rejects the empty form.
  if (m_contentLength == 0) EndOfBody();
}

std::size_t MultipartUploadCheck::Feed(std::span<const std::uint8_t> bytes) {
  std::size_t used = 0;
  while (State() == UploadState::kBody && used < bytes.size()) {
    // With a Content-Length of 100 and 90 bytes counted, a span of 25 leaves room for 10; the
    // other 15 are not used and stay with the caller.
    const auto room = static_cast<std::size_t>(
        std::min<std::uint64_t>(bytes.size() - used, m_contentLength - BodyBytes()));
    if (room == 0) break;
    const std::size_t n = TakeBodyBytes(bytes.subspan(used, room));
    CountBody(n);
    used += n;
    if (BodyBytes() == m_contentLength) EndOfBody();
  }
  return used;
}

std::size_t MultipartUploadCheck::TakeBodyBytes(std::span<const std::uint8_t> bytes) {
  switch (m_part) {
    // Text before the first boundary goes through the same scan as part data and is dropped,
    // because m_inFilePart is still false.
    case Part::kPreamble:
    case Part::kPartData: return PartData(bytes);
    case Part::kAfterBoundary: return AfterBoundary(bytes);
    case Part::kPartHeader: return PartHeader(bytes);
    case Part::kEpilogue: return bytes.size();
  }
  return bytes.size();
}

std::size_t MultipartUploadCheck::PartData(std::span<const std::uint8_t> bytes) {
  const std::size_t used = m_scanner->Scan(bytes, [this](std::span<const std::uint8_t> data) {
    if (!m_inFilePart) return;
    TakeImage(data);
    m_imageBytes += data.size();
  });
  if (m_scanner->Found()) {
    m_part = Part::kAfterBoundary;
    // Cleared only after Scan has returned, since its callback tests the flag for the last data
    // before the boundary.
    m_inFilePart = false;
    m_small.clear();
  }
  return used;
}

std::size_t MultipartUploadCheck::AfterBoundary(std::span<const std::uint8_t> bytes) {
  // Takes one byte per call, because the pair may be split between two calls of Feed. Feed never
  // passes an empty span, so bytes[0] exists.
  m_small += static_cast<char>(bytes[0]);
  if (m_small.size() < 2) return 1;
  if (m_small == "--") {
    m_part = Part::kEpilogue;
  } else if (m_small == "\r\n") {
    m_part = Part::kPartHeader;
    m_small.clear();
  } else {
    Reject("bad-form", "a boundary is followed by neither a line end nor \"--\"");
  }
  return 1;
}

std::size_t MultipartUploadCheck::PartHeader(std::span<const std::uint8_t> bytes) {
  std::size_t used = 0;
  // AfterBoundary has already taken the boundary's line end, so a part without fields shows up as
  // a lone "\r\n". The end is tested before the limit, so a header of exactly 4096 bytes passes.
  while (used < bytes.size() && !m_small.ends_with("\r\n\r\n") && m_small != "\r\n") {
    if (m_small.size() == kMaxPartHeaderBytes) {
      Reject("bad-form", "a part's header is longer than " + std::to_string(kMaxPartHeaderBytes) + " bytes");
      return used;
    }
    m_small += static_cast<char>(bytes[used++]);
  }
  if (!m_small.ends_with("\r\n\r\n") && m_small != "\r\n") return used;
  // The part's header as a header block of its own: a blank first line, then the fields.
  const std::string asBlock = "\r\n" + m_small;
  // Without the blank line in front, the first field would be taken for the first line and lost.
  // The fields are views into asBlock, which has to outlive them.
  const auto block = SplitHeaderBlock(asBlock);
  if (!block) {
    Reject("bad-form", "a part's header line is not \"name: value\"");
    return used;
  }
  for (const HeaderField& field : block->fields) {
    if (!SameHeaderName(field.name, "Content-Disposition")) continue;
    if (HeaderParameter(field.value, "name") != "upfile") continue;
    const auto fileName = HeaderParameter(field.value, "filename");
    const std::string name = fileName ? WithoutDirectory(*fileName) : std::string();
    // HaveFile goes by the stored file name, so an empty name has to be rejected here; otherwise a
    // second "upfile" part would go unnoticed.
    if (HaveFile() || name.empty()) {
      Reject("bad-form", HaveFile() ? "the form holds two \"upfile\" parts" : "the \"upfile\" part names no file");
      return used;
    }
    DescribeImage(name, 0);
    m_inFilePart = true;
  }
  m_part = Part::kPartData;
  return used;
}

void MultipartUploadCheck::EndOfBody() {
  if (State() != UploadState::kBody) return;
  if (m_part != Part::kEpilogue) return Reject("bad-form", "the body ends before the form's closing boundary");
  if (!HaveFile()) return Reject("bad-form", "the form has no \"upfile\" part");
  DescribeImage(Facts().fileName, m_imageBytes);
  Complete();
}

}  // namespace norvane::camsim

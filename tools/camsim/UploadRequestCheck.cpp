/*
 * Matches an upload request against the text it must consist of, keeping its place between calls
 * so that the bytes may arrive in pieces of any size. The constructor builds the three fixed
 * stretches of the header; the length and the file name are read in the gaps between them. Feed
 * steps through the header byte by byte, then passes the body to TakeBody, which hands the image
 * to the base class and compares the trailer. The first wrong byte rejects the upload, and the
 * state kept in the base class then stops further reading.
 */
#include "UploadRequestCheck.h"

#include <algorithm>
#include <cstdio>

namespace norvane::camsim {

namespace {

constexpr char kBoundary[] = "---------------------------7e02562851ee6";  // 27 hyphens

// A space comes out as 0x20 and a carriage return as 0x0D, so that unprintable bytes stay visible
// in the log. The unsigned cast keeps bytes from 0x80 up from turning negative.
std::string ByteText(char c) {
  const auto b = static_cast<unsigned char>(c);
  char text[16];
  if (b >= 0x21 && b < 0x7F) {
    std::snprintf(text, sizeof text, "'%c'", c);
  } else {
    std::snprintf(text, sizeof text, "0x%02X", b);
  }
  return text;
}

// The bytes that must follow the image.
const std::string& Trailer() {
  // 4 + 40 + 4 + 4 = 52 bytes, which must equal kTrailerBytes because TakeBody indexes this string
  // by trailer position. The zero bytes are appended by count, since a literal would end at the
  // first one.
  static const std::string trailer = std::string("\r\n--") + kBoundary + "--\r\n" + std::string(4, '\0');
  return trailer;
}

}  // namespace

// The address is built into the expected text, so a request that names a different one fails as a
// header mismatch.
UploadRequestCheck::UploadRequestCheck(const std::string& cameraAddress) {
  const std::string boundary = kBoundary;
  m_beforeLength =
      "POST /appupdate.cgi HTTP/1.1\r\n"
      "Accept: text/html, application/xhtml+xml, */*\r\n"
      "Referer: " +
      cameraAddress +
      "/system_update.html\r\n"
      "Accept-Language: ko-KR\r\n"
      "User-Agent: Mozilla/5.0 (Windows NT 6.1; WOW64; Trident/7.0; rv:11.0) like Gecko\r\n"
      "Content-Type: multipart/form-data; boundary=" +
      boundary +
      "\r\n"
      "Accept-Encoding: gzip, deflate\r\n"
      "Host: " +
      cameraAddress +
      "\r\n"
      "Content-Length: ";
  // The form's opening boundary follows the headers without the usual empty line.
  m_beforeName =
      "\r\n"
      "DNT: 1\r\n"
      "Connection: Keep-Alive\r\n"
      "Cache-Control: no-cache\r\n"
      "--" +
      boundary +
      "\r\n"
      "Content-Disposition: form-data; name=\"upfile\"; filename=\"";
  m_afterName =
      "\"\r\n"
      "Content-Type: application/octet-stream\r\n"
      "\r\n";
}

std::size_t UploadRequestCheck::Feed(std::span<const std::uint8_t> bytes) {
  std::size_t used = 0;
  while (State() == UploadState::kHeader && used < bytes.size()) {
    TakeHeaderByte(static_cast<char>(bytes[used++]));
  }
  // The caller learns where the header ended before any body byte is taken.
  if (used > 0 || State() != UploadState::kBody) return used;
  return TakeBody(bytes);
}

void UploadRequestCheck::TakeHeaderByte(char c) {
  // Counting first makes m_headerBytes the 1-based position of the current byte, which
  // RejectHeaderByte reports. Byte 1023 is still taken; byte 1024 rejects.
  if (++m_headerBytes > kMaxHeaderBytes) {
    Reject("header-too-long", "no end of the header within " + std::to_string(kMaxHeaderBytes) + " bytes");
    return;
  }
  switch (m_part) {
    case Part::kBeforeLength: MatchLiteral(m_beforeLength, c, Part::kLength); break;
    case Part::kLength: EndLength(c); break;
    case Part::kBeforeName: MatchLiteral(m_beforeName, c, Part::kName); break;
    case Part::kName: TakeNameByte(c); break;
    case Part::kAfterName: MatchLiteral(m_afterName, c, Part::kAfterName); break;
  }
  // Counted after the byte is judged, so a misplaced newline is reported on the line it would have
  // ended.
  if (c == '\n') ++m_line;
}

void UploadRequestCheck::MatchLiteral(const std::string& literal, char c, Part next) {
  if (c != literal[m_literalPos]) {
    RejectHeaderByte("header-mismatch", "expected " + ByteText(literal[m_literalPos]) + ", got", c);
    return;
  }
  if (++m_literalPos < literal.size()) return;
  // The position is shared by all three literals and must be back at 0 before the next one starts.
  m_literalPos = 0;
  if (m_part == Part::kAfterName) {
    // EndLength has refused lengths under 52, so this cannot wrap: a Content-Length of 1052
    // announces an image of 1000 bytes.
    DescribeImage(m_name, m_contentLength - kTrailerBytes);
    EnterBody();
  } else {
    m_part = next;
  }
}

void UploadRequestCheck::EndLength(char c) {
  if (c >= '0' && c <= '9' && !(c == '0' && m_lengthDigits.empty())) {
    // Twelve digits always fit in 64 bits, so std::stoull below cannot overflow.
    if (m_lengthDigits.size() == kMaxLengthDigits) {
      Reject("bad-content-length", "Content-Length has more than " + std::to_string(kMaxLengthDigits) + " digits");
      return;
    }
    m_lengthDigits += c;
    return;
  }
  if (m_lengthDigits.empty()) {
    RejectHeaderByte("bad-content-length", "Content-Length does not start with a digit from 1 to 9; got", c);
    return;
  }
  m_contentLength = std::stoull(m_lengthDigits);
  // Exactly 52 passes and means an empty image.
  if (m_contentLength < kTrailerBytes) {
    Reject("bad-content-length", "Content-Length " + m_lengthDigits + " is shorter than the trailer");
    return;
  }
  m_part = Part::kBeforeName;
  // The byte that ended the number is already the first of the next literal, so it is matched here
  // and not dropped. The closing quote in TakeNameByte is handled the same way.
  MatchLiteral(m_beforeName, c, Part::kName);
}

void UploadRequestCheck::TakeNameByte(char c) {
  if (c == '"') {
    if (m_name.empty()) {
      Reject("bad-file-name", "the file name is empty");
      return;
    }
    m_part = Part::kAfterName;
    MatchLiteral(m_afterName, c, Part::kAfterName);
    return;
  }
  // A name without a directory, on one line. (A backslash is an ordinary
  // character in a Linux file name.)
  const auto b = static_cast<unsigned char>(c);
  // Bytes from 0x80 up are accepted, so UTF-8 names pass.
  if (b < 0x20 || b == 0x7F || c == '/') {
    Reject("bad-file-name", "the file name holds the byte " + ByteText(c));
    return;
  }
  m_name += c;
}

std::size_t UploadRequestCheck::TakeBody(std::span<const std::uint8_t> bytes) {
  const std::uint64_t imageLength = m_contentLength - kTrailerBytes;
  std::size_t used = 0;
  if (BodyBytes() < imageLength) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), imageLength - BodyBytes()));
    TakeImage(bytes.first(n));
    CountBody(n);
    used = n;
  }
  const std::string& trailer = Trailer();
  while (used < bytes.size() && State() == UploadState::kBody) {
    // Cannot wrap: bytes are left over here only once the whole image has been counted.
    const auto at = static_cast<std::size_t>(BodyBytes() - imageLength);
    if (bytes[used] != static_cast<std::uint8_t>(trailer[at])) {
      Reject("bad-trailer", "trailer byte " + std::to_string(at + 1) + " of " + std::to_string(kTrailerBytes) +
                                ": expected " + ByteText(trailer[at]) + ", got " +
                                ByteText(static_cast<char>(bytes[used])));
      // The wrong byte is neither counted nor reported as used.
      break;
    }
    CountBody(1);
    ++used;
    if (BodyBytes() == m_contentLength) Complete();
  }
  return used;
}

void UploadRequestCheck::RejectHeaderByte(const char* code, const std::string& what, char c) {
  Reject(code, "header line " + std::to_string(m_line) + ", byte " + std::to_string(m_headerBytes) + ": " + what + " " +
                   ByteText(c));
}

}  // namespace norvane::camsim

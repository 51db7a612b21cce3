// The firmware upload exactly as the desktop program sends it, checked byte for
// byte: a fixed sixteen-line header in which only the camera's address, the
// body length and the file name vary, then the image, then a 52-byte trailer
// (the closing form boundary and four zero bytes).
#pragma once

#include <string>

#include "UploadCheck.h"

namespace norvane::camsim {

class UploadRequestCheck final : public UploadCheckBase {
 public:
  static constexpr std::size_t kMaxHeaderBytes = 1023;
  static constexpr std::size_t kTrailerBytes = 52;
  // More digits than this cannot be a length any camera would take.
  static constexpr std::size_t kMaxLengthDigits = 12;

  // `cameraAddress` is the dotted address the connection arrived on; the
  // header names it twice.
  explicit UploadRequestCheck(const std::string& cameraAddress);

  std::size_t Feed(std::span<const std::uint8_t> bytes) override;
  const char* Form() const override { return "strict"; }

 private:
  // Where in the header the next byte belongs.
  enum class Part { kBeforeLength, kLength, kBeforeName, kName, kAfterName };

  void TakeHeaderByte(char c);
  void MatchLiteral(const std::string& literal, char c, Part next);
  void EndLength(char c);
  void TakeNameByte(char c);
  std::size_t TakeBody(std::span<const std::uint8_t> bytes);
  void RejectHeaderByte(const char* code, const std::string& what, char c);

  std::string m_beforeLength;  // lines 1-8 and "Content-Length: "
  std::string m_beforeName;    // the rest of line 9 to 'filename="' on line 14
  std::string m_afterName;     // the end of line 14 to the empty line
  Part m_part = Part::kBeforeLength;
  std::size_t m_literalPos = 0;
  std::size_t m_headerBytes = 0;
  std::size_t m_line = 1;
  std::string m_lengthDigits;
  std::string m_name;
  std::uint64_t m_contentLength = 0;
};

}  // namespace norvane::camsim

// A firmware upload as a standard form post (what `curl -F upfile=@fw.bin`
// sends): a POST to /appupdate.cgi with a multipart/form-data body of
// Content-Length bytes, the image in the part named "upfile". Other parts are
// skipped. Accepted only in the simulator's lenient mode.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "DelimiterScanner.h"
#include "UploadCheck.h"

namespace norvane::camsim {

class MultipartUploadCheck final : public UploadCheckBase {
 public:
  static constexpr std::size_t kMaxPartHeaderBytes = 4096;

  // `header` is the whole request header, up to and including its empty line.
  explicit MultipartUploadCheck(std::string_view header);

  std::size_t Feed(std::span<const std::uint8_t> bytes) override;
  bool WantsContinue() const override { return m_wantsContinue; }
  const char* Form() const override { return "form"; }

 private:
  // Where in the body the next byte belongs.
  enum class Part { kPreamble, kAfterBoundary, kPartHeader, kPartData, kEpilogue };

  void ReadHeader(std::string_view header);
  std::size_t TakeBodyBytes(std::span<const std::uint8_t> bytes);
  std::size_t AfterBoundary(std::span<const std::uint8_t> bytes);
  std::size_t PartHeader(std::span<const std::uint8_t> bytes);
  std::size_t PartData(std::span<const std::uint8_t> bytes);
  void EndOfBody();
  // True once the "upfile" part was seen: it names a file or is rejected.
  bool HaveFile() const { return !Facts().fileName.empty(); }

  std::optional<DelimiterScanner> m_scanner;
  std::uint64_t m_contentLength = 0;
  bool m_wantsContinue = false;
  Part m_part = Part::kPreamble;
  std::string m_small;  // the two bytes after a boundary, or a part's header
  bool m_inFilePart = false;
  std::uint64_t m_imageBytes = 0;
};

}  // namespace norvane::camsim

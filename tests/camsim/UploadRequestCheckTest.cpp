// The camera's byte-for-byte check of the desktop program's upload request.
#include <gtest/gtest.h>

#include "UploadRequestBytes.h"
#include "UploadRequestCheck.h"

namespace norvane::camsim {
namespace {

using testing::AsBytes;
using testing::DesktopUpload;
using testing::DesktopUploadHeader;
using testing::DesktopUploadTrailer;

const std::string kAddress = "127.10.0.1";
const std::string kImage = testing::SampleImage(1000);
const std::string kGood = DesktopUpload(kAddress, "fw v2.bin", kImage);
// The Content-Type header declares the boundary with 27 hyphens, and the lines in the body carry
// 29. The shorter string is also found inside the longer one, so the replacements below search
// with "boundary=" or a line end in front to hit the right place.
const std::string kBoundary27 = "---------------------------7e02562851ee6";
const std::string kBoundary29 = "--" + kBoundary27;

// Changes the first occurrence only. A missing `from` fails the test, since the case would
// otherwise run on an unchanged request; EXPECT is used because ASSERT cannot return from a
// function with a result.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

std::string WithName(const std::string& name) { return DesktopUpload(kAddress, name, kImage); }

// Only the declared length varies; image and trailer stay at 1000 + 52 = 1052 bytes. Declaring
// 1053 makes the check look for the trailer one byte late, and 1051 one byte early.
std::string WithLength(std::size_t contentLength) {
  return DesktopUploadHeader(kAddress, "fw v2.bin", std::to_string(contentLength)) + kImage + DesktopUploadTrailer();
}

// Feeds `request` in pieces of `piece` bytes, then ends the stream if still undecided.
UploadFacts StrictCheck(const std::string& request, std::size_t piece = SIZE_MAX) {
  UploadRequestCheck check(kAddress);
  testing::FeedInPieces(check, request, piece);
  // Called whatever the verdict so far, so it must leave a finished one alone: accepted requests
  // arrive here complete, and rejected ones keep their first defect code.
  check.EndOfStream();
  return check.Facts();
}

TEST(UploadRequestCheck, TheDesktopProgramsRequestIsTakenAndItsImageFingerprinted) {
  // The header is 560 bytes plus the address (twice), the length digits and the name.
  EXPECT_EQ(DesktopUploadHeader(kAddress, "fw v2.bin", "1052").size(), 560 + 2 * kAddress.size() + 4 + 9);
  // The request is 593 header bytes and 1052 body bytes, 1645 in all, so both 4096 and SIZE_MAX
  // offer everything that is left. The small pieces split header lines and the trailer between
  // calls.
  for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{4096}, SIZE_MAX}) {
    const UploadFacts facts = StrictCheck(kGood, piece);
    ASSERT_EQ(facts.state, UploadState::kComplete) << "pieces of " << piece << ": " << facts.defect.detail;
    EXPECT_EQ(facts.fileName, "fw v2.bin");
    EXPECT_EQ(facts.imageLength, kImage.size());
    // Counts the trailer as well, so it matches the Content-Length of 1052, while the image length
    // is 1000.
    EXPECT_EQ(facts.bodyBytes, kImage.size() + 52);
    EXPECT_EQ(facts.sha256Hex, testing::Sha256Of(kImage));
  }
}

TEST(UploadRequestCheck, FeedingStopsWhereTheHeaderEnds) {
  UploadRequestCheck check(kAddress);
  const std::size_t headerLength = kGood.size() - kImage.size() - 52;
  // Feed may use less than it was offered: here 593 of 1645 bytes. The caller has to offer the
  // rest again, as FeedInPieces does; dropping it would lose the start of the image.
  EXPECT_EQ(check.Feed(AsBytes(kGood)), headerLength);
  EXPECT_EQ(check.Facts().state, UploadState::kBody);
  EXPECT_EQ(check.Feed(AsBytes(kGood).subspan(headerLength)), kImage.size() + 52);
  EXPECT_EQ(check.Facts().state, UploadState::kComplete);
}

TEST(UploadRequestCheck, MalformedRequestsAreRejectedWithWhatWasWrong) {
  // The longest name that is still accepted: 560 + 20 + 4 = 584 bytes are taken by the rest of the
  // header, which leaves 439 for the name. One more byte makes 1024 and is refused.
  const std::string longest = std::string(1023 - (560 + 2 * kAddress.size() + 4), 'n');
  // Most cases break one thing and leave the rest valid, so the code names that defect. The
  // trailer without its zero bytes also declares 1048 instead of 1052: the body is then as long as
  // promised, and the verdict is a bad trailer, not an early close.
  const struct {
    const char* name;
    std::string request;
    const char* outcome;  // "" for accepted, else the defect code
  } cases[] = {
      {"wrong path", Replaced(kGood, "/appupdate.cgi", "/appupdate.cgx"), "header-mismatch"},
      {"wrong method", Replaced(kGood, "POST ", "PUT "), "header-mismatch"},
      {"29 hyphens in the Content-Type boundary", Replaced(kGood, "boundary=" + kBoundary27, "boundary=" + kBoundary29),
       "header-mismatch"},
      {"27 hyphens on the boundary line",
       Replaced(kGood, "\r\n" + kBoundary29 + "\r\nContent-Disp", "\r\n" + kBoundary27 + "\r\nContent-Disp"),
       "header-mismatch"},
      {"blank line before the boundary line", Replaced(kGood, "no-cache\r\n", "no-cache\r\n\r\n"), "header-mismatch"},
      {"wrong Host", Replaced(kGood, "Host: 127.10.0.1", "Host: 127.10.0.2"), "header-mismatch"},
      {"Host with a port", Replaced(kGood, "Host: 127.10.0.1", "Host: 127.10.0.1:80"), "header-mismatch"},
      {"Referer with a scheme", Replaced(kGood, "Referer: ", "Referer: http://"), "header-mismatch"},
      {"bare line ends", Replaced(kGood, "DNT: 1\r\n", "DNT: 1\n"), "header-mismatch"},
      {"Content-Length one too long", WithLength(kImage.size() + 53), "bad-trailer"},
      {"Content-Length one too short", WithLength(kImage.size() + 51), "bad-trailer"},
      {"Content-Length below the trailer", WithLength(51), "bad-content-length"},
      {"Content-Length with a leading zero", Replaced(kGood, "Length: ", "Length: 0"), "bad-content-length"},
      {"Content-Length not a number", Replaced(kGood, "Length: 1052", "Length: x"), "bad-content-length"},
      {"Content-Length of thirteen digits", Replaced(kGood, "Length: 1052", "Length: 1000000000052"),
       "bad-content-length"},
      {"trailer without its zero bytes", WithLength(kImage.size() + 48).substr(0, kGood.size() - 4), "bad-trailer"},
      {"trailer zero bytes replaced", kGood.substr(0, kGood.size() - 4) + "\r\n\r\n", "bad-trailer"},
      {"closing boundary with 27 hyphens", Replaced(kGood, "\r\n" + kBoundary29 + "--", "\r\n" + kBoundary27 + "----"),
       "bad-trailer"},
      {"client closes in the header", kGood.substr(0, 300), "closed-early"},
      {"client closes in the image", kGood.substr(0, kGood.size() - 500), "closed-early"},
      {"file name with a directory", WithName("fw/v2.bin"), "bad-file-name"},
      {"file name with a line end", WithName("fw\r\n.bin"), "bad-file-name"},
      {"file name with a backslash", WithName("fw\\v2.bin"), ""},
      {"empty file name", WithName(""), "bad-file-name"},
      {"header of 1023 bytes", WithName(longest), ""},
      {"header of 1024 bytes", WithName(longest + "n"), "header-too-long"},
      {"header of 1100 bytes without its end", DesktopUploadHeader(kAddress, std::string(600, 'n'), "1052"),
       "header-too-long"},
  };
  for (const auto& c : cases) {
    const UploadFacts facts = StrictCheck(c.request);
    // Compares the first character, because comparing the pointer with "" would compare addresses.
    if (*c.outcome == '\0') {
      EXPECT_EQ(facts.state, UploadState::kComplete) << c.name << ": " << facts.defect.detail;
    } else {
      EXPECT_EQ(facts.state, UploadState::kRejected) << c.name;
      EXPECT_EQ(facts.defect.code, c.outcome) << c.name << ": " << facts.defect.detail;
    }
  }
}

TEST(UploadRequestCheck, EveryFixedHeaderByteIsChecked) {
  // The image is 1000 bytes, so the length has four digits, and "fw.bin" has six characters. The
  // skipped ranges below rely on both numbers.
  const std::string header = DesktopUploadHeader(kAddress, "fw.bin", std::to_string(kImage.size() + 52));
  const std::string request = header + kImage + DesktopUploadTrailer();
  // The two parts that may vary: the length's digits and the file name.
  const std::size_t digits = header.find("Length: ") + 8;
  const std::size_t name = header.find("filename=\"") + 10;
  for (std::size_t i = 0; i < header.size(); ++i) {
    if ((i >= digits && i < digits + 4) || (i >= name && i < name + 6)) continue;
    std::string changed = request;
    // Adding one always gives a different byte. Only the state is compared, since the defect code
    // depends on which part of the header was hit.
    changed[i] = static_cast<char>(changed[i] + 1);
    const UploadFacts facts = StrictCheck(changed);
    EXPECT_EQ(facts.state, UploadState::kRejected) << "byte " << i << " of the header";
  }
}

TEST(UploadRequestCheck, ImageBytesAreAnythingAndAnEmptyImageIsAnImage) {
  std::string everyByte;
  // The counter is an int because an unsigned char could never reach 256 and the loop would not
  // end.
  for (int b = 0; b < 256; ++b) everyByte += static_cast<char>(b);
  // The last image is two trailers, 104 bytes, followed by the real one. It is taken whole only if
  // the image's end comes from the Content-Length and not from a search for the boundary.
  const std::string images[] = {"", everyByte, DesktopUploadTrailer() + DesktopUploadTrailer()};
  for (const std::string& image : images) {
    // Pieces of 5 do not divide the 52-byte trailer evenly, so it is matched across several calls.
    const UploadFacts facts = StrictCheck(DesktopUpload(kAddress, "fw.bin", image), 5);
    EXPECT_EQ(facts.state, UploadState::kComplete) << facts.defect.detail;
    EXPECT_EQ(facts.sha256Hex, testing::Sha256Of(image));
  }
}

}  // namespace
}  // namespace norvane::camsim

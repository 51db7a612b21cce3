// The firmware version an image names: found as the image streams through, in
// pieces of any size, and handed on by both forms of upload.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "FirmwareVersionScanner.h"
#include "MultipartUploadCheck.h"
#include "UploadRequestBytes.h"
#include "UploadRequestCheck.h"

namespace norvane::camsim {
namespace {

using testing::AsBytes;

// Feeds `image` in pieces of `piece` bytes.
std::optional<std::string> VersionOf(std::string_view image, std::size_t piece) {
  // One scanner sees the whole image, because it has to carry a half-matched marker or a half-read
  // version from one piece to the next.
  FirmwareVersionScanner scanner;
  // `substr` shortens the last piece to what is left. `piece` must be above 0, or the loop would
  // not advance; an empty image leads to no `Feed` call at all.
  for (std::size_t at = 0; at < image.size(); at += piece) {
    scanner.Feed(AsBytes(image.substr(at, piece)));
  }
  // Nothing tells the scanner that the image is over, so a version that runs up to the last byte
  // must be available without a terminator.
  return scanner.Version();
}

// `text` placed in the middle of an image of random bytes.
std::string ImageWith(std::string_view text) {
  const std::string noise = testing::SampleImage(300, 7);
  // The noise follows the text directly, so a caller has to put its own ending byte into `text`.
  // Otherwise printable noise bytes could be taken as part of the version.
  return noise.substr(0, 150) + std::string(text) + noise.substr(150);
}

TEST(FirmwareVersionScanner, TakesTheTextAfterTheFirstMarkerToItsEnd) {
  // A NUL inside a string literal would be lost when the literal is appended, since appending
  // stops at the first NUL. A string of length 1 keeps it.
  const std::string bin(1, '\0');
  // The two false starts check that a failed match gives up no byte that could begin a new one: in
  // "FFIRMWARE" the second F has to count as the first letter of the marker. A space is printable
  // and stays in the version, as in "4353.2 beta". After 20 bytes the rest of the text is dropped,
  // and the version is still reported.
  const struct {
    const char* name;
    std::string image;
    std::optional<std::string> version;
  } cases[] = {
      {"ended by NUL", ImageWith("FIRMWARE-VERSION=4353.2" + bin), "4353.2"},
      {"ended by CR", ImageWith("FIRMWARE-VERSION=4353.2 beta\r\n"), "4353.2 beta"},
      {"ended by LF", ImageWith("FIRMWARE-VERSION=Qor4353.7\nBUILD=1"), "Qor4353.7"},
      {"ended by a byte that is not printable",
       ImageWith("FIRMWARE-VERSION=4353.2\x7F"
                 "x"),
       "4353.2"},
      {"ended by a byte above ASCII", ImageWith("FIRMWARE-VERSION=4353.2\xC3\xA9"), "4353.2"},
      {"ended by the image's end", "header FIRMWARE-VERSION=4353.9", "4353.9"},
      {"exactly 20 bytes", ImageWith("FIRMWARE-VERSION=12345678901234567890" + bin), "12345678901234567890"},
      {"longer than 20 bytes: its first 20", ImageWith("FIRMWARE-VERSION=12345678901234567890XYZ" + bin),
       "12345678901234567890"},
      {"longer than 20, to the image's end", "FIRMWARE-VERSION=abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrst"},
      {"the first of two markers", ImageWith("FIRMWARE-VERSION=1.0" + bin + "FIRMWARE-VERSION=2.0" + bin), "1.0"},
      {"after a false start", ImageWith("FIRMWARE-FIRMWARE-VERSION=3.1" + bin), "3.1"},
      {"after a repeated first letter", ImageWith("FFIRMWARE-VERSION=3.2" + bin), "3.2"},
      {"no marker", testing::SampleImage(4096, 3), std::nullopt},
      {"the marker in other case", ImageWith("firmware-version=3.3" + bin), std::nullopt},
      {"the marker cut short at the end", "xxFIRMWARE-VERSION", std::nullopt},
      {"a marker without text", ImageWith("FIRMWARE-VERSION=" + bin), std::nullopt},
      {"an empty image", "", std::nullopt},
  };
  for (const auto& c : cases) {
    // A piece of 1 splits the marker at every point; 7 and 160 at some; one piece at none.
    for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{160}, c.image.size() + 1}) {
      EXPECT_EQ(VersionOf(c.image, piece), c.version) << c.name << ", pieces of " << piece;
    }
  }
}

TEST(FirmwareVersionScanner, AMarkerSplitAtEveryPointBetweenTwoPiecesIsFound) {
  const std::string image = ImageWith(std::string("FIRMWARE-VERSION=4400.1") + '\0');
  const std::size_t marker = image.find("FIRMWARE");
  // The cut moves from just before the marker to just after the version. The 6 is the length of
  // "4400.1", so with the 17 bytes of "FIRMWARE-VERSION=" the cut runs from 0 to 23, and the last
  // one leaves the NUL to open the second piece.
  for (std::size_t cut = marker; cut <= marker + FirmwareVersionScanner::kMarker.size() + 6; ++cut) {
    FirmwareVersionScanner scanner;
    // The first piece ends where the second begins, so the scanner gets each byte of the image
    // once and in order.
    scanner.Feed(AsBytes(image).first(cut));
    scanner.Feed(AsBytes(image).subspan(cut));
    EXPECT_EQ(scanner.Version(), "4400.1") << "cut at " << cut - marker;
  }
}

TEST(FirmwareVersionScanner, BothFormsOfUploadHandOnTheVersionOfTheirImage) {
  const std::string address = "127.10.0.1";
  const std::string named = ImageWith(std::string("FIRMWARE-VERSION=4500.0") + '\0');
  const std::string unnamed = testing::SampleImage(1000);
  const std::string boundary = "----form7";
  // The form's trailer itself starts like a line of text; the version ends at its CR.
  const auto formPost = [&](const std::string& image) {
    // The CR LF after the image belongs to the form's delimiter, not to the image. The delimiter
    // is "--" plus the boundary, and the closing one has a further "--" behind it.
    const std::string body = "--" + boundary +
                             "\r\nContent-Disposition: form-data; name=\"upfile\"; filename=\"fw.bin\"\r\n\r\n" +
                             image + "\r\n--" + boundary + "--\r\n";
    // The length counts the body alone, so it can only be written once the body has been put
    // together.
    return "POST /appupdate.cgi HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=" + boundary +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  };
  const struct {
    const char* name;
    std::string image;
    std::optional<std::string> version;
  } cases[] = {
      {"named", named, "4500.0"},
      {"unnamed", unnamed, std::nullopt},
      {"named at the image's very end", unnamed + "FIRMWARE-VERSION=4500.1", "4500.1"},
  };
  for (const auto& c : cases) {
    // Pieces of 3 bytes split the marker, the version and the delimiters, while 4096 bytes hold
    // the whole form body at once.
    for (std::size_t piece : {std::size_t{3}, std::size_t{4096}}) {
      // This check reads the request from its first byte, headers included, while the form check
      // below gets its headers in the constructor and is fed the body only.
      UploadRequestCheck strict(address);
      testing::FeedInPieces(strict, testing::DesktopUpload(address, "fw.bin", c.image), piece);
      // The request must have been accepted as complete before its version says anything, so a
      // failure here stops the test and shows the defect found.
      ASSERT_EQ(strict.Facts().state, UploadState::kComplete) << c.name << ": " << strict.Facts().defect.detail;
      EXPECT_EQ(strict.Facts().firmwareVersion, c.version) << c.name << ", the desktop program's request";

      const std::string post = formPost(c.image);
      // The 4 covers the blank line's CR LF CR LF, so the headers keep it and the body starts with
      // the first delimiter.
      const std::size_t headerEnd = post.find("\r\n\r\n") + 4;
      MultipartUploadCheck form(post.substr(0, headerEnd));
      testing::FeedInPieces(form, std::string_view(post).substr(headerEnd), piece);
      ASSERT_EQ(form.Facts().state, UploadState::kComplete) << c.name << ": " << form.Facts().defect.detail;
      // In the last case the image ends with its version, and the text must stop at the CR before
      // the delimiter: "4500.1" with nothing of the form attached.
      EXPECT_EQ(form.Facts().firmwareVersion, c.version) << c.name << ", a form post";
    }
  }
}

}  // namespace
}  // namespace norvane::camsim

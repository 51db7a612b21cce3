/*
 * Pins down, byte for byte, what goes to a camera when an image is uploaded, and how it is cut
 * into pieces. A built header and a patterned image go into a stream, which is drained until it
 * returns an empty part; the joined parts must equal header, image and trailer in that order. Many
 * sizes rest on one sum: a header of 593 bytes leaves 867 image bytes in a first segment of 1460,
 * and up to 1452 bytes go into each chunk after it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "update/UploadRequest.h"

namespace norvane {
namespace {

// The pattern 3, 10, 17... repeats only every 256 bytes, and 1452 is no multiple of 256, so a
// chunk that is lost, repeated or swapped with its neighbour shows up in a comparison.
std::vector<std::uint8_t> Image(std::size_t size) {
  std::vector<std::uint8_t> image(size);
  for (std::size_t i = 0; i < size; ++i) image[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return image;
}

TEST(UploadHeader, ExactBytesForACamera) {
  const std::string expected =
      "POST /appupdate.cgi HTTP/1.1\r\n"
      "Accept: text/html, application/xhtml+xml, */*\r\n"
      "Referer: 192.0.2.10/system_update.html\r\n"
      "Accept-Language: ko-KR\r\n"
      "User-Agent: Mozilla/5.0 (Windows NT 6.1; WOW64; Trident/7.0; rv:11.0) like Gecko\r\n"
      "Content-Type: multipart/form-data; boundary=---------------------------7e02562851ee6\r\n"
      "Accept-Encoding: gzip, deflate\r\n"
      "Host: 192.0.2.10\r\n"
      "Content-Length: 1000052\r\n"
      "DNT: 1\r\n"
      "Connection: Keep-Alive\r\n"
      "Cache-Control: no-cache\r\n"
      "-----------------------------7e02562851ee6\r\n"
      "Content-Disposition: form-data; name=\"upfile\"; filename=\"fw.bin\"\r\n"
      "Content-Type: application/octet-stream\r\n"
      "\r\n";
  // Content-Length covers the image and the 52 bytes of the trailer: 1'000'000 + 52 = 1000052.
  const std::string header = BuildUploadHeader("192.0.2.10", 1'000'000, "fw.bin");
  EXPECT_EQ(header, expected);
  EXPECT_EQ(header.size(), 593u);
}

TEST(UploadHeader, QuotesAndControlBytesOfAFileNameBecomeUnderscores) {
  using namespace std::string_literals;
  // Each replaced byte becomes exactly one underscore, so a line break of two bytes gives two. The
  // name with a zero byte needs the s suffix, or it would end at that byte.
  const struct {
    std::string name;
    std::string inHeader;
  } cases[] = {
      {"a\"b.bin", "a_b.bin"},
      {"a\rb.bin", "a_b.bin"},
      {"a\nb.bin", "a_b.bin"},
      {"a\x01"
       "b.bin",
       "a_b.bin"},  // (a hex escape would swallow the b)
      {"a\0b.bin"s, "a_b.bin"},
      {"a\x1f\x7f\tb.bin", "a___b.bin"},
      {"\r\nX-Injected: 1\r\n.bin", "__X-Injected: 1__.bin"},
      {"a\\b 'c'.bin", "a\\b 'c'.bin"},                  // backslash, blank and apostrophe stay
      {"caf\xc3\xa9 \xff.bin", "caf\xc3\xa9 \xff.bin"},  // bytes from 0x80 up stay
  };
  // The header of a plain name, with the name's place marked.
  std::string templ = BuildUploadHeader("192.0.2.10", 1'000'000, "fw.bin");
  // The 10 skips the text from the f of filename to the opening quote, so `at` is where the name
  // begins.
  const std::size_t at = templ.find("filename=\"fw.bin\"\r\n") + 10;
  // A failed find has had 10 added as well and wrapped round, so it is compared with the same
  // wrapped sum.
  ASSERT_NE(at, std::string::npos + 10);
  templ.erase(at, 6);
  for (const auto& c : cases) {
    EXPECT_EQ(HeaderFileName(c.name), c.inHeader) << c.inHeader;
    std::string expected = templ;
    expected.insert(at, c.inHeader);
    EXPECT_EQ(BuildUploadHeader("192.0.2.10", 1'000'000, c.name), expected) << c.inHeader;
  }
}

// An empty string is the refusal. Without a name this header takes 578 bytes, so 978 bytes still
// fit and 1078 do not.
TEST(UploadHeader, TooLongForTheHeaderBufferIsRefused) {
  EXPECT_TRUE(BuildUploadHeader("10.0.0.1", 1, std::string(500, 'n')).empty());
  EXPECT_FALSE(BuildUploadHeader("10.0.0.1", 1, std::string(400, 'n')).empty());
}

TEST(UploadTrailerBytes, ClosingBoundaryThenFourZeros) {
  // 48 bytes of text and 4 zeros make up the 52 that Content-Length adds to the image size.
  const auto& trailer = UploadTrailer();
  const std::string text(trailer.begin(), trailer.begin() + 48);
  EXPECT_EQ(text, "\r\n-----------------------------7e02562851ee6--\r\n");
  for (std::size_t i = 48; i < 52; ++i) EXPECT_EQ(trailer[i], 0);
}

TEST(FileNameOf, LastPathComponentWithItsBlanks) {
  EXPECT_EQ(FileNameOf("/home/op/images/cam fw.bin"), "cam fw.bin");
  EXPECT_EQ(FileNameOf("fw.bin"), "fw.bin");
  EXPECT_EQ(FileNameOf("/tmp/dir/"), "");
}

struct StreamResult {
  std::vector<std::size_t> sizes;
  std::vector<std::uint8_t> bytes;
};

StreamResult Drain(const std::string& header, const std::vector<std::uint8_t>& image) {
  UploadStream stream(header, image);
  StreamResult out;
  // An empty part marks the end. Each part's bytes are copied out before the next one is asked
  // for.
  for (auto part = stream.Next(); !part.empty(); part = stream.Next()) {
    out.sizes.push_back(part.size());
    out.bytes.insert(out.bytes.end(), part.begin(), part.end());
  }
  return out;
}

TEST(UploadStreamTest, OneMegabyteImageInAFirstSegmentAndChunks) {
  const auto image = Image(1'000'000);
  const std::string header = BuildUploadHeader("192.0.2.10", image.size(), "fw.bin");
  UploadStream stream(header, image);
  EXPECT_EQ(stream.HeadSize(), 1460u);
  // What the first segment leaves over: 1'000'000 - 867 image bytes and the 52 of the trailer.
  EXPECT_EQ(stream.ContentSize(), 999'185u);

  const StreamResult sent = Drain(header, image);
  // 688 full chunks carry 998'976 of the 999'185 bytes; the last takes the other 209, which are
  // 157 image bytes and the trailer. An assertion, because the loop below indexes up to 688.
  ASSERT_EQ(sent.sizes.size(), 1u + 689u) << "the first segment and 689 chunks";
  EXPECT_EQ(sent.sizes.front(), 1460u);
  for (std::size_t i = 1; i < 689; ++i) ASSERT_EQ(sent.sizes[i], 1452u) << i;
  EXPECT_EQ(sent.sizes.back(), 209u);
  EXPECT_EQ(sent.bytes.size(), 1'000'645u);

  // On the wire: the header, the image unchanged, the trailer.
  std::vector<std::uint8_t> expected(header.begin(), header.end());
  expected.insert(expected.end(), image.begin(), image.end());
  expected.insert(expected.end(), UploadTrailer().begin(), UploadTrailer().end());
  EXPECT_EQ(sent.bytes, expected);

  // 100 % is first reached after chunk 687 (counted from 0).
  std::size_t total = sent.sizes[0];
  // Zero means not found yet. After chunk 687 the total is 1460 + 688 * 1452 = 1'000'436, just
  // past the image size, while one chunk earlier it is 998'984, or 99 %.
  std::size_t firstFull = 0;
  for (std::size_t i = 1; i < sent.sizes.size() && firstFull == 0; ++i) {
    total += sent.sizes[i];
    if (UploadPercent(1'000'000, static_cast<std::int64_t>(total)) >= 100) firstFull = i - 1;
  }
  EXPECT_EQ(firstFull, 687u);
}

TEST(UploadStreamTest, PercentagesOfASmallImageRiseToPastAHundred) {
  const auto image = Image(10'000);
  const StreamResult sent = Drain(BuildUploadHeader("192.0.2.10", image.size(), "fw.bin"), image);
  std::vector<int> posted{0};
  std::int64_t total = 0;
  for (std::size_t size : sent.sizes) {
    total += static_cast<std::int64_t>(size);
    const int percent = UploadPercent(10'000, total);
    // Only a rise is kept. Header and trailer count as sent but not in the image size, so the end
    // is 10'645 of 10'000 bytes: 106 %.
    if (percent > posted.back()) posted.push_back(percent);
  }
  EXPECT_EQ(posted, (std::vector<int>{0, 14, 29, 43, 58, 72, 87, 101, 106}));
}

TEST(UploadStreamTest, ImagesThatEndInsideTheFirstSegmentSendNoPadding) {
  for (std::size_t size : {0u, 1u, 866u, 867u, 868u}) {
    const auto image = Image(size);
    // Built for a fixed size, whatever the image, so that the header keeps its length and the room
    // for image bytes stays 867.
    const std::string header = BuildUploadHeader("192.0.2.10", 1'000'000, "fw.bin");  // 593 bytes
    const StreamResult sent = Drain(header, image);
    std::vector<std::uint8_t> expected(header.begin(), header.end());
    expected.insert(expected.end(), image.begin(), image.end());
    expected.insert(expected.end(), UploadTrailer().begin(), UploadTrailer().end());
    EXPECT_EQ(sent.bytes, expected) << size << " bytes";
    // The trailer never joins the first segment, even when there is room: an empty image gives 593
    // bytes, the header alone.
    EXPECT_EQ(sent.sizes[0], header.size() + std::min<std::size_t>(size, 867)) << size << " bytes";
  }
}

// Whether `piece` lies wholly inside `within`.
bool Inside(std::span<const std::uint8_t> piece, std::span<const std::uint8_t> within) {
  return piece.data() >= within.data() && piece.data() + piece.size() <= within.data() + within.size();
}

TEST(UploadStreamTest, ChunksInPlaceAreTheSameBytesAndCopyNothing) {
  const std::string header = BuildUploadHeader("192.0.2.10", 1'000'000, "fw.bin");  // 593 bytes
  // Sizes that end inside the first segment, right at its end, in a chunk,
  // on a chunk boundary, and with the trailer cut across two chunks.
  for (std::size_t size : {0u, 1u, 867u, 868u, 10'000u, 867u + 1452u * 3u, 867u + 1452u * 3u - 20u, 1'000'000u}) {
    // With 20 bytes less than three full chunks, the third chunk holds 1432 image bytes and 20 of
    // the trailer, and a fourth holds the other 32.
    const auto image = Image(size);
    const std::span<const std::uint8_t> headerBytes(reinterpret_cast<const std::uint8_t*>(header.data()),
                                                    header.size());
    const std::span<const std::uint8_t> trailer(UploadTrailer());
    // Two streams over the same input run in step: one hands out pieces by place, the other the
    // joined bytes to compare them with.
    UploadStream inPlace(header, image);
    UploadStream copied(header, image);
    std::size_t chunks = 0;
    for (UploadChunk chunk = inPlace.NextChunk(); chunk.Size() > 0; chunk = inPlace.NextChunk(), ++chunks) {
      const auto one = copied.Next();
      std::vector<std::uint8_t> joined(chunk.first.begin(), chunk.first.end());
      joined.insert(joined.end(), chunk.second.begin(), chunk.second.end());
      ASSERT_EQ(joined, std::vector<std::uint8_t>(one.begin(), one.end())) << size << " bytes, chunk " << chunks;
      EXPECT_FALSE(chunk.first.empty()) << size << " bytes, chunk " << chunks << ": a second piece only after a first";
      for (const auto piece : {chunk.first, chunk.second}) {
        if (piece.empty()) continue;
        // The stream keeps the header text itself; everything else is read where it is.
        const bool isHeader = chunks == 0 && piece.data() == chunk.first.data();
        // The header is compared by content, the other pieces by address, so a copy with equal
        // bytes would still fail.
        EXPECT_TRUE(isHeader ? std::ranges::equal(piece, headerBytes) : Inside(piece, image) || Inside(piece, trailer))
            << size << " bytes, chunk " << chunks << ": a piece is a copy";
      }
    }
    EXPECT_TRUE(copied.Next().empty()) << size << " bytes: both end together";
  }
}

TEST(UploadPercentTest, TruncatesAndSurvivesAnEmptyImage) {
  EXPECT_EQ(UploadPercent(10'000, 1'460), 14);
  EXPECT_EQ(UploadPercent(3, 2), 66);
  // An image of no bytes counts as 100 % instead of dividing by zero.
  EXPECT_EQ(UploadPercent(0, 52), 100);
}

}  // namespace
}  // namespace norvane

// The checks an image passes before any camera is connected.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "TemporaryFolder.h"
#include "update/FirmwareImage.h"

namespace norvane {
namespace {

// GoogleTest makes a new fixture for each test, so files of the same name in two tests do not
// meet.
class FirmwareImageTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string path = folder + "/" + name;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is handed out.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // A file of `size` bytes that takes no room on the disk.
  std::string Sparse(const std::string& name, off_t size) const {
    const std::string path = folder + "/" + name;
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    EXPECT_GE(fd, 0);
    // Growing an empty file this way sets its size without writing any data.
    EXPECT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
    return path;
  }

  testing::TemporaryFolder temporary{"image"};
  // Must stay below temporary: members are initialised in the order they are declared, and this
  // one reads the other's path.
  const std::string folder = temporary.Path();
};

TEST_F(FirmwareImageTest, RefusedAskedForOrAccepted) {
  // kAsks means that the image is read without error but TextLikeReason has something to say about
  // it.
  enum Verdict { kRefused, kAsks, kAccepted };
  std::string binary =
      "\x7f"
      "ELF";
  // The count is needed here: appending a "\0" literal would add nothing.
  binary += std::string(1000, '\0');
  const std::string fifo = folder + "/fifo.bin";
  // Opening a pipe for reading normally waits for a writer, and this one has none, so a reader
  // that opened it plainly would hang the test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The files are written while this table is built, before the first check. The sparse one is 1
  // << 31 = 2,147,483,648 bytes, exactly 2 GiB, so the limit itself is already refused.
  const struct {
    const char* name;
    std::string path;
    Verdict verdict;
    const char* why;  // in the refusal or the question
  } cases[] = {
      {"empty", Write("empty.bin", ""), kRefused, "empty"},
      {"a folder", folder, kRefused, "not a regular file"},
      {"a pipe", fifo, kRefused, "not a regular file"},
      {"missing", folder + "/missing.bin", kRefused, "cannot be opened"},
      {"2 GiB, sparse", Sparse("huge.bin", off_t{1} << 31), kRefused, "2 GiB or larger"},
      {"a short web page", Write("page.bin", "<html><body>404 Not Found</body></html>\n"), kAsks, "\"<\""},
      {"printable text", Write("readme.bin", "version 2.0\r\n\tflash me\n"), kAsks, "printable"},
      {"a good image", Write("fw.bin", binary), kAccepted, ""},
      {"text with one binary byte", Write("mixed.bin", "version 2.0\x01"), kAccepted, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<std::shared_ptr<const FirmwareImage>> image = ReadFirmwareImage(c.path);
    if (c.verdict == kRefused) {
      ASSERT_FALSE(image);
      EXPECT_EQ(image.GetError().code, ErrorCode::kBadImage);
      EXPECT_NE(image.GetError().Message().find(c.why), std::string::npos) << image.GetError().Message();
      EXPECT_NE(image.GetError().Message().find(c.path), std::string::npos) << "the message names the file";
      continue;
    }
    ASSERT_TRUE(image) << image.GetError().Message();
    const std::string reason = TextLikeReason(**image);
    EXPECT_EQ(!reason.empty(), c.verdict == kAsks) << reason;
    // An accepted row has an empty why, which is found in any string; for those rows the line
    // above does the checking.
    EXPECT_NE(reason.find(c.why), std::string::npos);
  }
}

TEST_F(FirmwareImageTest, TheDigestAndSizeAreThoseOfTheFile) {
  const Result<std::shared_ptr<const FirmwareImage>> image = ReadFirmwareImage(Write("abc.bin", "abc"));
  ASSERT_TRUE(image);
  // Only the last part of the path is kept as the name, while a refusal gives the whole path.
  EXPECT_EQ((*image)->fileName, "abc.bin");
  EXPECT_EQ((*image)->bytes.size(), 3u);
  // The widely published SHA-256 test value for "abc", so the check does not lean on the program's
  // own hashing.
  EXPECT_EQ((*image)->sha256Hex, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // 8 << 20 is 8 × 1,048,576 = 8,388,608.
  EXPECT_EQ(ImageSizeText(8u << 20), "8388608 bytes (8.0 MiB)");
}

}  // namespace
}  // namespace norvane

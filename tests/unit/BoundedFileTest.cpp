// A named file is read whole up to its bound, and each way it cannot be read
// is told apart: a missing file, a folder, a pipe where only a regular file
// is read (refused at once, never waited on), a file larger than the bound.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>

#include "TemporaryFolder.h"
#include "net/BoundedFile.h"
#include "net/UniqueFd.h"

namespace norvane::testing {
namespace {

using Problem = BoundedRead::Problem;

TEST(BoundedFile, ReadsUpToItsBoundAndTellsEachWayAFileCannotBeRead) {
  TemporaryFolder folder("bounded-file");
  const std::string dir = folder.Path();
  std::ofstream(dir + "/ten") << "0123456789";
  std::ofstream(dir + "/empty");
  ASSERT_EQ(::mkdir((dir + "/folder").c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo((dir + "/pipe").c_str(), 0644), 0);
  const struct {
    const char* name;
    std::string path;
    std::size_t largest;
    ReadableKinds kinds;
    Problem problem;
    std::string text;
  } cases[] = {
      {"a file within its bound", dir + "/ten", 10, ReadableKinds::kRegularFileOnly, Problem::kNone, "0123456789"},
      {"an empty file", dir + "/empty", 10, ReadableKinds::kAnythingButAFolder, Problem::kNone, ""},
      {"a file a byte too large", dir + "/ten", 9, ReadableKinds::kAnythingButAFolder, Problem::kTooLarge, ""},
      {"a missing file", dir + "/none", 10, ReadableKinds::kAnythingButAFolder, Problem::kCannotOpen, ""},
      {"a folder", dir + "/folder", 10, ReadableKinds::kAnythingButAFolder, Problem::kFolder, ""},
      {"a folder where only a file is read", dir + "/folder", 10, ReadableKinds::kRegularFileOnly, Problem::kFolder,
       ""},
      // No writer ever comes: a read that waited would hang the test.
      {"a pipe where only a file is read", dir + "/pipe", 10, ReadableKinds::kRegularFileOnly,
       Problem::kNotARegularFile, ""},
      {"a device where only a file is read", "/dev/null", 10, ReadableKinds::kRegularFileOnly,
       Problem::kNotARegularFile, ""},
      {"a device where anything is read", "/dev/null", 10, ReadableKinds::kAnythingButAFolder, Problem::kNone, ""},
  };
  for (const auto& c : cases) {
    const BoundedRead read = ReadBoundedFile(c.path, c.largest, c.kinds);
    EXPECT_EQ(read.problem, c.problem) << c.name;
    EXPECT_EQ(read.text, c.text) << c.name;
    EXPECT_EQ(read.Ok(), c.problem == Problem::kNone) << c.name;
  }
  EXPECT_EQ(ReadBoundedFile(dir + "/none", 10, ReadableKinds::kAnythingButAFolder).systemError, ENOENT);
}

TEST(BoundedFile, APipesTextIsReadToItsEndAndToTheSameBound) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const UniqueFd reader(ends[0]);
  {
    const UniqueFd writer(ends[1]);
    ASSERT_EQ(::write(writer.Get(), "0123456789", 10), 10);
  }
  EXPECT_EQ(ReadBoundedDescriptor(reader.Get(), 10).text, "0123456789");

  ASSERT_EQ(::pipe(ends), 0);
  const UniqueFd small(ends[0]);
  {
    const UniqueFd writer(ends[1]);
    ASSERT_EQ(::write(writer.Get(), "0123456789", 10), 10);
  }
  EXPECT_EQ(ReadBoundedDescriptor(small.Get(), 9).problem, Problem::kTooLarge);
}

}  // namespace
}  // namespace norvane::testing

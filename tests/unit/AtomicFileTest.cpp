// A file is written whole or not at all: it appears with its full contents
// and a normal file's mode, replaces an older one, and on a failure nothing
// is left behind and the old file is untouched.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "TemporaryFolder.h"
#include "net/AtomicFile.h"

namespace norvane::testing {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
 protected:
  std::string PathOf(const std::string& name) const { return (folder / name).string(); }

  static std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // Every name below the folder, with each file's contents.
  std::set<std::pair<std::string, std::string>> Listing() const {
    std::set<std::pair<std::string, std::string>> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      names.emplace(fs::relative(entry.path(), folder).string(),
                    entry.is_regular_file() ? Contents(entry.path()) : std::string("(folder)"));
    }
    return names;
  }

  TemporaryFolder temporary{"atomic"};
  const fs::path folder = temporary.Path();
};

TEST_F(AtomicFileTest, WritesTheWholeContents) {
  std::string large(3 * 1024 * 1024 + 7, '\0');  // more than one write() may take at once
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 % 251);
  const struct {
    const char* name;
    std::string contents;
  } cases[] = {{"text", "mac,ip\n00:1A:2B:00:00:01,10.0.0.1\n"}, {"empty", ""}, {"large, with NUL bytes", large}};
  for (const auto& c : cases) {
    const std::string path = PathOf("list.csv");
    const Status written = WriteFileAtomically(path, c.contents);
    ASSERT_TRUE(written.Ok()) << c.name << ": " << written.GetError().Message();
    EXPECT_EQ(Contents(path), c.contents) << c.name;
    EXPECT_EQ(Listing().size(), 1u) << c.name << ": a temporary file was left";
  }
}

TEST_F(AtomicFileTest, ReplacesAnExistingFileWithTheNewContentsOnly) {
  const std::string path = PathOf("list.json");
  std::ofstream(path) << "an older and longer file than the one that replaces it\n";
  ASSERT_TRUE(WriteFileAtomically(path, "[]\n").Ok());
  EXPECT_EQ(Contents(path), "[]\n");
  EXPECT_EQ(Listing().size(), 1u);
}

TEST_F(AtomicFileTest, TheFileGetsTheModeTheUmaskGivesANewFile) {
  const struct {
    mode_t umask;
    fs::perms mode;
  } cases[] = {{022, fs::perms(0644)}, {077, fs::perms(0600)}, {002, fs::perms(0664)}};
  const mode_t before = ::umask(022);
  for (const auto& c : cases) {
    ::umask(c.umask);
    const std::string path = PathOf("mode-" + std::to_string(c.umask));
    ASSERT_TRUE(WriteFileAtomically(path, "x").Ok());
    EXPECT_EQ(fs::status(path).permissions(), c.mode) << std::oct << c.umask;
  }
  ::umask(before);
}

TEST_F(AtomicFileTest, AFailureLeavesNothingBehindAndTheTargetAsItWas) {
  std::ofstream(PathOf("file")) << "a regular file\n";
  fs::create_directory(PathOf("folder"));
  std::ofstream(PathOf("folder/inside")) << "kept\n";
  const struct {
    const char* name;
    std::string path;
    int systemError;
  } cases[] = {
      {"folder missing", PathOf("missing/list.csv"), ENOENT},
      {"folder is a file", PathOf("file/list.csv"), ENOTDIR},
      {"target is a folder", PathOf("folder"), EISDIR},
      {"target names a folder with a slash", PathOf("folder") + "/", EISDIR},
  };
  const auto before = Listing();
  for (const auto& c : cases) {
    const Status written = WriteFileAtomically(c.path, "new contents\n");
    ASSERT_FALSE(written.Ok()) << c.name;
    const Error& error = written.GetError();
    EXPECT_EQ(error.code, ErrorCode::kFileWrite) << c.name;
    EXPECT_EQ(error.systemError, c.systemError) << c.name << ": " << std::strerror(error.systemError);
    EXPECT_NE(error.Message().find(c.path + ": " + std::strerror(c.systemError)), std::string::npos)
        << c.name << ": " << error.Message();
    EXPECT_EQ(Listing(), before) << c.name;
  }
}

// The check made before the work whose result the file will hold: what the
// write would refuse is refused now, what it would take is taken, and the
// check leaves nothing behind.
TEST_F(AtomicFileTest, TheCheckBeforehandRefusesWhatTheWriteWouldAndLeavesNothing) {
  std::ofstream(PathOf("file")) << "a regular file\n";
  fs::create_directory(PathOf("folder"));
  // A file that is not a regular one, in the test's own folder: a check that
  // let it pass must not lead a write to replace a device of the system's.
  ASSERT_EQ(::mkfifo(PathOf("pipe").c_str(), 0600), 0) << std::strerror(errno);
  const struct {
    const char* name;
    std::string path;
    bool writable;
    std::string said;  // in the error's message
  } cases[] = {
      {"a new file", PathOf("report.json"), true, ""},
      {"an existing file, replaced", PathOf("file"), true, ""},
      {"folder missing", PathOf("missing/report.json"), false, std::strerror(ENOENT)},
      {"folder is a file", PathOf("file/report.json"), false, std::strerror(ENOTDIR)},
      {"target is a folder", PathOf("folder"), false, "it is a folder"},
      {"target names a folder with a slash", PathOf("nothing") + "/", false, "it names a folder"},
      {"a named pipe", PathOf("pipe"), false, "it is not a regular file"},
      {"a file of the kernel's", "/proc/version", false, ""},
      {"nothing named", "", false, "no file was named"},
  };
  const auto before = Listing();
  for (const auto& c : cases) {
    const Status checked = CheckFileWritable(c.path);
    EXPECT_EQ(checked.Ok(), c.writable) << c.name;
    if (!checked.Ok()) {
      EXPECT_EQ(checked.GetError().code, ErrorCode::kFileWrite) << c.name;
      const std::string message = checked.GetError().Message();
      EXPECT_NE(message.find(c.path), std::string::npos) << c.name << ": " << message;
      EXPECT_NE(message.find(c.said), std::string::npos) << c.name << ": " << message;
    }
    EXPECT_EQ(Listing(), before) << c.name;
  }
  // What the check took, the write takes; what it refused, the write refuses.
  EXPECT_TRUE(WriteFileAtomically(PathOf("report.json"), "{}\n").Ok());
  EXPECT_FALSE(WriteFileAtomically(PathOf("pipe"), "{}\n").Ok());
  EXPECT_TRUE(fs::is_fifo(PathOf("pipe"))) << "the pipe is still there";
}

// A reserved file holds its room in a hidden placeholder and leaves the file
// as it was until Commit, which writes exactly the contents, shorter or longer
// than the room taken; a reservation never committed leaves nothing behind.
TEST_F(AtomicFileTest, AReservedFileTakesItsRoomFirstAndLeavesTheFileAsItWasUntilCommitted) {
  const std::string path = PathOf("report.json");
  std::ofstream(path) << "the report of the run before\n";
  const auto before = Listing();
  const struct {
    const char* name;
    std::uint64_t room;
    std::string contents;
  } cases[] = {
      {"shorter than the room", 64 * 1024, "{\"cameras\": []}\n"},
      {"longer than the room", 4, "{\"cameras\": [1, 2, 3]}\n"},
      {"no room asked for", 0, "{}\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      ReservedFile abandoned;
      ASSERT_TRUE(abandoned.Reserve(path, c.room).Ok());
      const auto reserved = Listing();
      ASSERT_EQ(reserved.size(), before.size() + 1) << "a placeholder beside the file";
      for (const auto& [name, contents] : reserved) {
        if (name != "report.json") {
          EXPECT_EQ(contents.size(), c.room) << name;
        }
      }
      EXPECT_EQ(Contents(path), "the report of the run before\n");
    }
    EXPECT_EQ(Listing(), before) << "a reservation never committed leaves nothing";

    ReservedFile file;
    ASSERT_TRUE(file.Reserve(path, c.room).Ok());
    const Status committed = file.Commit(c.contents);
    ASSERT_TRUE(committed.Ok()) << committed.GetError().Message();
    EXPECT_EQ(Contents(path), c.contents);
    EXPECT_EQ(Listing().size(), 1u) << "the placeholder became the file";
    std::ofstream(path) << "the report of the run before\n";
  }
}

TEST_F(AtomicFileTest, AReservationIsRefusedWhereTheCheckBeforehandRefusesIt) {
  fs::create_directory(PathOf("folder"));
  const auto before = Listing();
  for (const std::string& path : {PathOf("folder"), PathOf("missing/report.json"), std::string()}) {
    ReservedFile file;
    const Status reserved = file.Reserve(path, 1024);
    EXPECT_FALSE(reserved.Ok()) << path;
    EXPECT_EQ(reserved.Ok() ? std::string() : reserved.GetError().Message(),
              CheckFileWritable(path).GetError().Message());
    EXPECT_FALSE(file.Reserved());
    EXPECT_FALSE(file.Commit("{}\n").Ok()) << "nothing to commit";
  }
  EXPECT_EQ(Listing(), before);
}

}  // namespace
}  // namespace norvane::testing

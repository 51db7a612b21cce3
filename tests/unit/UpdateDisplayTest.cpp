// What a firmware update shows while it runs: off a terminal one line per
// camera and stage, never one per percent; on a terminal a block that never
// grows past the terminal, redrawn a few times a second at most.
#include "UpdateDisplay.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "RunOnTerminal.h"

namespace norvane::cli {
namespace {

using Clock = UpdateDisplay::Clock;
using std::chrono::milliseconds;

// The number becomes the last octet, which the display prints in hex: Mac(10) ends in 0A. The cast
// keeps one byte, so numbers from 256 up would repeat earlier addresses.
MacBytes Mac(int n) { return {0x02, 0x4E, 0x56, 0x00, 0x00, static_cast<std::uint8_t>(n)}; }
std::string Address(int n) { return "127.10.0." + std::to_string(n); }
UpdateProgressMsg Report(UpdateState state, int percent) { return {state, 0, 0, percent}; }

// What one camera's uploader reports from its first byte to its written image.
std::vector<UpdateProgressMsg> UploadAndWrite() {
  // Uploading gives 21 reports, waiting 1, writing 11 and finishing 1: 34 in all, in the order of
  // the stages.
  std::vector<UpdateProgressMsg> reports;
  for (int percent = 0; percent <= 100; percent += 5) reports.push_back(Report(UpdateState::kUpload, percent));
  reports.push_back(Report(UpdateState::kWait, 100));
  for (int percent = 0; percent <= 100; percent += 10) reports.push_back(Report(UpdateState::kWriting, percent));
  reports.push_back(Report(UpdateState::kFinish, 100));
  return reports;
}

// The display's output, kept in memory.
class Written {
 public:
  // Members are initialised in declaration order, so the pointer and size get their null and zero
  // before open_memstream takes their addresses; m_file has to stay declared after them.
  Written() : m_file(::open_memstream(&m_data, &m_size)) {}
  ~Written() {
    // Closing flushes and may still move the buffer, so the free comes after it; the buffer
    // belongs to the caller, not to the stream.
    std::fclose(m_file);
    std::free(m_data);
  }
  // A copy would close the same stream and free the same buffer a second time.
  Written(const Written&) = delete;
  Written& operator=(const Written&) = delete;
  std::FILE* File() { return m_file; }
  std::string Text() {
    // m_data and m_size are only up to date after a flush, and a later write may move the buffer,
    // so the text is returned as a copy.
    std::fflush(m_file);
    return {m_data, m_size};
  }

 private:
  char* m_data = nullptr;
  std::size_t m_size = 0;
  std::FILE* m_file;
};

// The blocks a terminal was given: each starts where the cursor moved back up
// (by `up` lines) and holds its lines without their erase sequences.
struct Block {
  int up = 0;
  std::vector<std::string> lines;
};
// `line` without the erase sequences the display writes before and after it.
std::string WithoutErases(std::string line) {
  for (const std::string_view erase : {"\r\x1b[2K", "\x1b[J"}) {
    for (std::size_t at = line.find(erase); at != std::string::npos; at = line.find(erase))
      line.erase(at, erase.size());
  }
  return line;
}

// Cuts the text at each cursor move, so n moves give n + 1 blocks and a text without any gives
// one. Characters after a block's last line break are dropped.
std::vector<Block> Blocks(const std::string& text) {
  std::vector<Block> blocks;
  std::size_t start = 0;
  int up = 0;
  auto add = [&](std::string_view part) {
    Block block{up, {}};
    std::string line;
    for (char c : part) {
      if (c == '\n') {
        block.lines.push_back(WithoutErases(line));
        line.clear();
      } else {
        line += c;
      }
    }
    blocks.push_back(std::move(block));
  };
  for (const testing::CursorUp& move : testing::FindCursorUps(text)) {
    add(std::string_view(text).substr(start, move.position - start));
    start = move.position + move.length;
    // This move opens the next block, so its count is set only after the block before it was
    // added.
    up = move.lines;
  }
  add(std::string_view(text).substr(start));
  return blocks;
}

TEST(UpdateDisplay, OffATerminalEachCameraHasALinePerStageAndNoneForAPercent) {
  Written out;
  // A clock a second on at each look: each line asks for its own time.
  int second = 0;
  UpdateDisplay display(out.File(), {}, false, [&second] {
    char text[32];
    std::snprintf(text, sizeof text, "2026-12-15T21:48:%02dZ", second++);
    return std::string(text);
  });
  display.AddCamera(Mac(1), Address(1));
  display.AddCamera(Mac(2), Address(2));
  const Clock::time_point now = Clock::now();
  for (const UpdateProgressMsg& report : UploadAndWrite()) display.OnProgress(Mac(1), report, now);
  display.OnSettled(Mac(1), "Updated to 2.0.1", true, now);
  display.OnProgress(Mac(2), Report(UpdateState::kUpload, 0), now);
  display.OnProgress(Mac(2), Report(UpdateState::kUpload, 40), now);
  display.OnProgress(Mac(2), Report(UpdateState::kFail, 40), now);
  display.Finish();
  EXPECT_EQ(out.Text(),
            "2026-12-15T21:48:00Z  02:4E:56:00:00:01  127.10.0.1       Ready\n"
            "2026-12-15T21:48:01Z  02:4E:56:00:00:02  127.10.0.2       Ready\n"
            "2026-12-15T21:48:02Z  02:4E:56:00:00:01  127.10.0.1       Uploading\n"
            "2026-12-15T21:48:03Z  02:4E:56:00:00:01  127.10.0.1       Wait..\n"
            "2026-12-15T21:48:04Z  02:4E:56:00:00:01  127.10.0.1       Writing..\n"
            "2026-12-15T21:48:05Z  02:4E:56:00:00:01  127.10.0.1       Finish\n"
            "2026-12-15T21:48:06Z  02:4E:56:00:00:01  127.10.0.1       Updated to 2.0.1\n"
            "2026-12-15T21:48:07Z  02:4E:56:00:00:02  127.10.0.2       Uploading\n"
            "2026-12-15T21:48:08Z  02:4E:56:00:00:02  127.10.0.2       Fail\n");
}

// 40 cameras, 8 at a time, on a terminal of 24 rows and 80 columns.
TEST(UpdateDisplay, OnATerminalTheBlockNeverOutgrowsItAndRedrawsAFewTimesASecond) {
  Written out;
  UpdateDisplay display(out.File(), [] { return TerminalSize{24, 80}; });
  constexpr int kCameras = 40, kAtATime = 8;
  for (int n = 1; n <= kCameras; ++n) display.AddCamera(Mac(n), Address(n));
  Clock::time_point now = Clock::now();
  const Clock::time_point started = now;
  for (int first = 1; first <= kCameras; first += kAtATime) {
    for (const UpdateProgressMsg& report : UploadAndWrite()) {
      for (int n = first; n < first + kAtATime; ++n) {
        // The clock is moved by hand: 40 cameras with 34 reports each, 5 ms apart, make 6800 ms
        // without any waiting.
        now += milliseconds(5);
        display.OnProgress(Mac(n), report, now);
      }
    }
    for (int n = first; n < first + kAtATime; ++n) display.OnSettled(Mac(n), "Updated to 2.0.1", true, now);
  }
  display.Finish();

  const std::vector<Block> blocks = Blocks(out.Text());
  for (const Block& block : blocks) {
    // One less than the 24 rows, because each line ends in a line break and the cursor needs the
    // row below; a taller block would scroll and the move up would miss its top.
    EXPECT_LE(block.up, 23);
    EXPECT_LE(block.lines.size(), 23u);
    // A line that wrapped would take two rows, and the count of lines to move up would be too
    // small.
    for (const std::string& line : block.lines) EXPECT_LT(line.size(), 80u) << line;
  }
  const auto elapsed = std::chrono::duration_cast<milliseconds>(now - started);
  // One drawing per full interval, with room for one at the start and one at the end.
  EXPECT_LE(blocks.size(), static_cast<std::size_t>(elapsed / UpdateDisplay::kRedrawEvery) + 2)
      << "over " << elapsed.count() << " ms";
  ASSERT_FALSE(blocks.back().lines.empty());
  EXPECT_EQ(blocks.back().lines.front(), "Update: 40 camera(s): 40 updated");
}

TEST(UpdateDisplay, TheCamerasAtWorkComeFirstAndTheRestFoldIntoCounts) {
  Written out;
  UpdateDisplay display(out.File(), [] { return TerminalSize{24, 50}; });
  for (int n = 1; n <= 40; ++n) display.AddCamera(Mac(n), Address(n));
  const Clock::time_point now = Clock::now();
  for (int n = 1; n <= 8; ++n) display.OnSettled(Mac(n), "Updated to 2.0.1", true, now);
  display.OnProgress(Mac(9), Report(UpdateState::kWriting, 30), now);
  display.OnProgress(Mac(10), Report(UpdateState::kFail, 0), now);
  display.Finish();

  // Of the 23 lines one is the summary and one the fold, which leaves 21 cameras: 9, 10, the eight
  // done and the ready ones 11 to 21. The other 19 of the 30 ready are only counted.
  const std::vector<std::string> lines = Blocks(out.Text()).back().lines;
  ASSERT_EQ(lines.size(), 23u);
  // 49 characters, one under the width of 50.
  EXPECT_EQ(lines[0], "Update: 40 camera(s): 30 ready, 1 writing, 8 upda") << "cut to the terminal's width";
  EXPECT_EQ(lines[1], "02:4E:56:00:00:09  127.10.0.9       Writing..30 %") << "at work first";
  EXPECT_EQ(lines[2], "02:4E:56:00:00:0A  127.10.0.10      Fail") << "then what failed";
  EXPECT_EQ(lines[3], "02:4E:56:00:00:01  127.10.0.1       Updated to 2.") << "then what is done";
  EXPECT_EQ(lines[22], "... 19 more: 19 ready");
  EXPECT_EQ(display.Summary(), "Update: 40 camera(s): 30 ready, 1 writing, 8 updated, 1 failed");
}

// The word after a first Ctrl+C says what a second one does: on lines of its
// own under the summary, whole however narrow the terminal, and the cameras
// make room for it.
TEST(UpdateDisplay, TheStoppingNoteIsShownWholeOnLinesOfItsOwn) {
  const std::string note = "stopping: no further camera starts, those at work finish (Ctrl+C again to end now)";
  for (const int columns : {60, 80, 200}) {
    Written out;
    UpdateDisplay display(out.File(), [columns] { return TerminalSize{24, columns}; });
    for (int n = 1; n <= 40; ++n) display.AddCamera(Mac(n), Address(n));
    display.OnProgress(Mac(1), Report(UpdateState::kWriting, 30), Clock::now());
    display.SetNote(note);
    display.Finish();

    const std::vector<std::string> lines = Blocks(out.Text()).back().lines;
    const std::string trace = std::to_string(columns) + " columns";
    ASSERT_LE(lines.size(), 23u) << trace;
    EXPECT_EQ(lines[0], "Update: 40 camera(s): 39 ready, 1 writing") << trace;
    std::string shown;
    std::size_t line = 1;
    for (; line < lines.size() && !lines[line].starts_with("02:4E:56"); ++line) {
      EXPECT_LT(lines[line].size(), static_cast<std::size_t>(columns)) << trace;
      shown += (shown.empty() ? "" : " ") + lines[line];
    }
    EXPECT_EQ(shown, note) << trace;
    ASSERT_LT(line, lines.size()) << trace;
    EXPECT_EQ(lines[line], "02:4E:56:00:00:01  127.10.0.1       Writing..30 %") << trace << ": then the cameras";
    EXPECT_EQ(lines.back().substr(0, 4), "... ") << trace << ": the rest folded";
  }
}

}  // namespace
}  // namespace norvane::cli

// The --help text broken to the width it is read at: each broken line goes on
// under the text it belongs to, and nothing but spaces changes.
#include "HelpText.h"

#include <gtest/gtest.h>

namespace norvane::cli {
namespace {

// A broken line goes on at the column where the text after a gap of two or more spaces starts, or
// else at the line's own indentation. That column gives way when there is too little room: it is
// at most half the width, and it moves left for a long word. With width 30, the 23 characters of
// "$XDG_DATA_HOME/norvane)" start at column 7 and end exactly at the edge.
TEST(WrapHelpText, ABrokenLineGoesOnUnderTheTextItBelongsTo) {
  const struct {
    const char* what;
    // Counted in columns, and a line may fill it: "camera that" after 10 spaces is exactly 21
    // wide. In the last row, two words of five accented letters and a space take 11 columns but 21
    // bytes, so they share a line of 12, and only the x moves down.
    std::size_t width;
    std::string text;
    // The spaces at a break are dropped, so no wrapped line ends in one.
    std::string wrapped;
  } cases[] = {
      {"a line that fits passes unchanged", 20, "  --all   every one", "  --all   every one"},
      {"an option's description goes on under itself", 21, "  --all   every camera that answers",
       "  --all   every\n"
       "          camera that\n"
       "          answers"},
      {"a description on a line of its own keeps its indentation", 20, "      every camera that answers",
       "      every camera\n"
       "      that answers"},
      {"an exit status's meaning goes on under itself", 24, "  1    a camera failed or did not answer",
       "  1    a camera failed\n"
       "       or did not answer"},
      {"a line with no gap goes on at its start", 12, "List every camera that answers",
       "List every\ncamera that\nanswers"},
      {"a narrow width hangs at half of it at most", 20, "  --interface-name      the local address",
       "  --interface-name\n"
       "          the local\n"
       "          address"},
      {"a word too wide for the hanging column starts further left", 30,
       "  --inventory  the file (default $XDG_DATA_HOME/norvane)",
       "  --inventory  the file\n"
       "               (default\n"
       "       $XDG_DATA_HOME/norvane)"},
      {"a word too wide for the first line's head goes to the next", 30, "  --inventory  $XDG_DATA_HOME/norvane",
       "  --inventory\n"
       "        $XDG_DATA_HOME/norvane"},
      {"a word wider than the width stays whole, at the start", 10, "  -a  abcdefghijklmn", "  -a\nabcdefghijklmn"},
      {"blank lines and short lines around stay", 20, "Options:\n\n  -h  print this help and exit\n",
       "Options:\n\n  -h  print this\n      help and exit\n"},
      {"the width is what a terminal shows, not bytes", 12,
       "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9 \xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9 x",
       "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9 \xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\nx"},
  };
  for (const auto& c : cases) EXPECT_EQ(WrapHelpText(c.text, c.width), c.wrapped) << c.what;
}

}  // namespace
}  // namespace norvane::cli

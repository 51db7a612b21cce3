/*
 * Checks the text GuardSpreadsheetCell gives for a cell: an apostrophe in front when a spreadsheet
 * could read it as a formula, the same text otherwise. Tables of cell and expected text go through
 * ExpectWritten, which compares the whole strings and names the case that failed. The first two
 * tests cover cells to be guarded, for a plain sign and for one in full width or behind blanks or
 * controls; the last covers those to be left alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/SpreadsheetCell.h"

namespace norvane {
namespace {

// U+FF1D, U+FF0B, U+FF0D, U+FF20 and U+3000 in UTF-8.
const std::string kEquals = "\xEF\xBC\x9D", kPlus = "\xEF\xBC\x8B", kMinus = "\xEF\xBC\x8D", kAt = "\xEF\xBC\xA0";
const std::string kIdeographicSpace = "\xE3\x80\x80";

struct CellCase {
  const char* name;
  std::string cell;
  std::string written;
};

void ExpectWritten(const std::vector<CellCase>& cases) {
  for (const auto& c : cases) EXPECT_EQ(GuardSpreadsheetCell(c.cell), c.written) << c.name;
}

TEST(GuardSpreadsheetCell, TextThatAFormulaCouldStartWithGetsAnApostrophe) {
  // Tab and carriage return count in themselves, so "\tcam" is guarded though no sign follows,
  // while the spaces of "  cam" in the last test are not.
  ExpectWritten({
      {"formula", "=HYPERLINK(\"http://x\",\"y\")", "'=HYPERLINK(\"http://x\",\"y\")"},
      {"plus", "+1+1", "'+1+1"},
      {"minus", "-2+3", "'-2+3"},
      {"at", "@SUM(A1)", "'@SUM(A1)"},
      {"tab", "\t=1", "'\t=1"},
      {"tab before plain text", "\tcam", "'\tcam"},
      {"carriage return", "\r=1", "'\r=1"},
      {"only the sign", "=", "'="},
  });
}

// Spreadsheets trim blanks and skip control characters before they look for
// the sign, and read the full-width signs as the ASCII ones.
TEST(GuardSpreadsheetCell, ASignAfterBlanksOrControlsOrInFullWidthIsGuardedToo) {
  // The nul case gives its lengths, 9 bytes and 10 with the apostrophe, because a std::string made
  // from the bare literal would end at the nul.
  ExpectWritten({
      {"space", " =1+1", "' =1+1"},
      {"spaces before plus", "   +1", "'   +1"},
      {"newline", "\n=1+1", "'\n=1+1"},
      {"vertical tab", "\x0b=1+1", "'\x0b=1+1"},
      {"form feed before minus", "\x0c-1", "'\x0c-1"},
      {"nul before at", std::string("\0@SUM(A1)", 9), std::string("'\0@SUM(A1)", 10)},
      {"escape", "\x1b=1", "'\x1b=1"},
      {"delete", "\x7f=1", "'\x7f=1"},
      {"C1 next line", "\xC2\x85=1", "'\xC2\x85=1"},
      {"no-break space", "\xC2\xA0=1", "'\xC2\xA0=1"},
      {"ideographic space", kIdeographicSpace + "=1", "'" + kIdeographicSpace + "=1"},
      {"zero-width space", "\xE2\x80\x8B=1", "'\xE2\x80\x8B=1"},
      {"byte order mark", "\xEF\xBB\xBF=1", "'\xEF\xBB\xBF=1"},
      {"right-to-left override", "\xE2\x80\xAE=1", "'\xE2\x80\xAE=1"},
      {"several kinds in a row", " \n\t\xE2\x80\x8B =1", "' \n\t\xE2\x80\x8B =1"},
      {"full-width equals", kEquals + "1+1", "'" + kEquals + "1+1"},
      {"full-width plus", kPlus + "1", "'" + kPlus + "1"},
      {"full-width minus", kMinus + "1", "'" + kMinus + "1"},
      {"full-width at", kAt + "SUM(A1)", "'" + kAt + "SUM(A1)"},
      {"full-width equals after a space", " " + kEquals + "1", "' " + kEquals + "1"},
      {"full-width plus after an ideographic space", kIdeographicSpace + kPlus + "1",
       "'" + kIdeographicSpace + kPlus + "1"},
  });
}

TEST(GuardSpreadsheetCell, OtherTextPassesUnchanged) {
  // "'=1" must not get a second apostrophe. The full-width letter EF BC A1 differs from the
  // full-width at sign EF BC A0 in its last byte alone, so a match on the first two bytes would
  // fail here.
  ExpectWritten({
      {"empty", "", ""},
      {"plain", "camera-0001", "camera-0001"},
      {"sign further in", "a=b", "a=b"},
      {"sign after a word and a space", "cam =1", "cam =1"},
      {"only blanks", " \n ", " \n "},
      {"blanks before text", "  cam", "  cam"},
      {"apostrophe first", "'=1", "'=1"},
      {"full-width letter", "\xEF\xBC\xA1", "\xEF\xBC\xA1"},
      {"hangul", "\xEC\xB9\xB4\xEB\xA9\x94\xEB\x9D\xBC", "\xEC\xB9\xB4\xEB\xA9\x94\xEB\x9D\xBC"},
  });
}

}  // namespace
}  // namespace norvane

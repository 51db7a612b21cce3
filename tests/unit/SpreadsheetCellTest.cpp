#include <gtest/gtest.h>

#include "base/SpreadsheetCell.h"

namespace norvane {
namespace {

TEST(GuardSpreadsheetCell, TextThatAFormulaCouldStartWithGetsAnApostrophe) {
  const struct {
    const char* name;
    std::string cell;
    std::string written;
  } cases[] = {
      {"formula", "=HYPERLINK(\"http://x\",\"y\")", "'=HYPERLINK(\"http://x\",\"y\")"},
      {"plus", "+1+1", "'+1+1"},
      {"minus", "-2+3", "'-2+3"},
      {"at", "@SUM(A1)", "'@SUM(A1)"},
      {"tab", "\t=1", "'\t=1"},
      {"carriage return", "\r=1", "'\r=1"},
      {"only the sign", "=", "'="},
      {"empty", "", ""},
      {"plain", "camera-0001", "camera-0001"},
      {"sign further in", "a=b", "a=b"},
      {"blank first", " =1", " =1"},
      {"newline first", "\n=1", "\n=1"},
      {"apostrophe first", "'=1", "'=1"},
      {"fullwidth equals sign first", "\xEF\xBC\x9DSUM", "\xEF\xBC\x9DSUM"},
  };
  for (const auto& c : cases) EXPECT_EQ(GuardSpreadsheetCell(c.cell), c.written) << c.name;
}

}  // namespace
}  // namespace norvane

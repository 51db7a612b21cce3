// Texts written into files a spreadsheet opens (CSV, tab-separated rows).
#pragma once

#include <string>
#include <string_view>

namespace norvane {

// A text cell as a spreadsheet shows it as text: a cell a spreadsheet would
// take as a formula gets a leading apostrophe (a camera's user id can be
// anything). That is a cell whose first character that is neither white space
// nor a control character is '=', '+', '-' or '@', or one of their full-width
// forms U+FF1D, U+FF0B, U+FF0D and U+FF20 (spreadsheets trim the one and fold
// the other when they read a cell), and any cell that starts with a tab or a
// carriage return. White space here is ASCII's and Unicode's spaces, the
// zero-width characters and the bidirectional controls; control characters
// are C0, DEL and C1. Every other cell passes unchanged. For text fields only;
// numbers are written as they are.
std::string GuardSpreadsheetCell(std::string_view cell);

}  // namespace norvane

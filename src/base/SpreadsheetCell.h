// Texts written into files a spreadsheet opens (CSV, tab-separated rows).
#pragma once

#include <string>
#include <string_view>

namespace norvane {

// A text cell as a spreadsheet shows it as text: a cell that starts with '=',
// '+', '-', '@', a tab or a carriage return would be taken as a formula (and a
// camera's user id can be anything), so it gets a leading apostrophe. Every
// other cell passes unchanged. For text fields only; numbers are written as
// they are.
std::string GuardSpreadsheetCell(std::string_view cell);

}  // namespace norvane

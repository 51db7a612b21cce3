// Comma-separated values as spreadsheets write and read them: fields split at
// commas, records at line ends; a field that holds a comma, a quote or a line
// break is put in quotes, with each quote inside doubled.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/Result.h"

namespace norvane {

// `text` as one field: as it is, or quoted when it must be.
std::string CsvField(std::string_view text);

// Who reads a CSV text: a file or a pipe (a spreadsheet, a script) gets the
// texts exact; a terminal gets them escaped for display.
enum class CsvReader { kFileOrPipe, kTerminal };

// A text field that may hold anyone's text (a camera's, or one that quotes a
// camera's): guarded against being run as a formula (GuardSpreadsheetCell),
// then for a terminal escaped for display (EscapeForDisplay), then as one
// field (CsvField). Every CSV the tools write puts its texts through here;
// numbers and truth values go through CsvField alone.
std::string CsvTextField(std::string_view text, CsvReader reader);

// The records of a CSV text, each a list of its fields unquoted. A record ends
// at "\n" or "\r\n" outside quotes; the last may end without one. An empty
// text has no records. A quote inside an unquoted field, text after a closing
// quote, or a quote left open is an error (kMalformedFile) naming the line.
Result<std::vector<std::vector<std::string>>> ParseCsv(std::string_view text);

}  // namespace norvane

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

// The records of a CSV text, each a list of its fields unquoted. A record ends
// at "\n" or "\r\n" outside quotes; the last may end without one. An empty
// text has no records. A quote inside an unquoted field, text after a closing
// quote, or a quote left open is an error (kMalformedFile) naming the line.
Result<std::vector<std::vector<std::string>>> ParseCsv(std::string_view text);

}  // namespace norvane

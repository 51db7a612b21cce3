// Small readers for the text of HTTP and form-part headers, as a standard form
// upload (curl -F) writes them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvane::camsim {

struct HeaderField {
  std::string_view name;
  std::string_view value;  // without the surrounding blanks
};

// Header names are compared without regard to case.
bool SameHeaderName(std::string_view a, std::string_view b);

// Splits a header block (lines ended by CRLF, the empty line included or not)
// into its first line and its fields; nothing when a line is not "name: value".
struct HeaderBlock {
  std::string_view firstLine;
  std::vector<HeaderField> fields;
};
std::optional<HeaderBlock> SplitHeaderBlock(std::string_view block);

// The value of parameter `key` in a header value such as
// `form-data; name="upfile"; filename="fw.bin"`, with quotes removed.
std::optional<std::string> HeaderParameter(std::string_view value, std::string_view key);

// The value before the first ';', without blanks, e.g. "multipart/form-data".
std::string_view HeaderMainValue(std::string_view value);

}  // namespace norvane::camsim

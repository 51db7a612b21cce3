#include "base/DisplayText.h"

#include <cstdio>

#include "base/Utf8.h"

namespace norvane {

namespace {

bool IsBidiControl(char32_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// The visible form of a character that must not act, or nothing when it may pass.
std::string_view EscapeOf(char32_t c, char (&buffer)[12]) {
  switch (c) {
    case U'\n': return "\\n";
    case U'\t': return "\\t";
    case U'\r': return "\\r";
    default: break;
  }
  if (c < 0x20 || c == 0x7F) {
    std::snprintf(buffer, sizeof buffer, "\\x%02x", static_cast<unsigned>(c));
    return buffer;
  }
  if ((c >= 0x80 && c <= 0x9F) || IsBidiControl(c)) {
    std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(c));
    return buffer;
  }
  return {};
}

}  // namespace

std::string EscapeForDisplay(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  char buffer[12];  // room for any char32_t value, though only four digits are written
  while (!text.empty()) {
    const std::size_t length = WellFormedUtf8Length(text);
    if (length == 0) {
      out += kUtf8Replacement;
      text.remove_prefix(1);
      continue;
    }
    const std::string_view escape = EscapeOf(DecodeUtf8(text, length), buffer);
    out.append(escape.empty() ? text.substr(0, length) : escape);
    text.remove_prefix(length);
  }
  return out;
}

}  // namespace norvane

#include "base/DisplayText.h"

#include <locale.h>
#include <wchar.h>

#include <cstdio>

#include "base/Utf8.h"

namespace norvane {

bool IsControlCharacter(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

bool IsBidiControl(char32_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool IsUnicodeLineBreak(char32_t c) { return c == 0x2028 || c == 0x2029; }

namespace {

// Appends the visible form of a character that must not act; false when the
// character may pass as it is.
bool AppendEscaped(char32_t c, std::string& out) {
  switch (c) {
    case U'\n': out += "\\n"; return true;
    case U'\t': out += "\\t"; return true;
    case U'\r': out += "\\r"; return true;
    default: break;
  }
  char escape[12];  // room for the eight hex digits the compiler allows any char32_t
  if (c < 0x20 || c == 0x7F) {
    std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(c));
  } else if ((c >= 0x80 && c <= 0x9F) || IsBidiControl(c) || IsUnicodeLineBreak(c)) {
    std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
  } else {
    return false;
  }
  out += escape;
  return true;
}

}  // namespace

std::string EscapeForDisplay(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const std::size_t length = WellFormedUtf8Length(text);
    if (length == 0) {
      out += kUtf8Replacement;
      text.remove_prefix(1);
      continue;
    }
    if (!AppendEscaped(DecodeUtf8(text, length), out)) out.append(text.substr(0, length));
    text.remove_prefix(length);
  }
  return out;
}

std::string EscapeLinesForDisplay(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (;;) {
    const std::size_t end = text.find('\n');
    out += EscapeForDisplay(text.substr(0, end));
    if (end == std::string_view::npos) return out;
    out += '\n';
    text.remove_prefix(end + 1);
  }
}

std::size_t DisplayWidth(std::string_view text) {
  // The C library's character widths, in a UTF-8 locale of this thread only:
  // the program's own locale stays as it is.
  static const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  const locale_t before = utf8 != nullptr ? ::uselocale(utf8) : nullptr;
  std::size_t width = 0;
  while (!text.empty()) {
    const std::size_t length = WellFormedUtf8Length(text);
    if (length == 0) {
      ++width;
      text.remove_prefix(1);
      continue;
    }
    const int columns = utf8 != nullptr ? ::wcwidth(static_cast<wchar_t>(DecodeUtf8(text, length))) : 1;
    width += columns < 0 ? 1 : static_cast<std::size_t>(columns);
    text.remove_prefix(length);
  }
  if (before != nullptr) ::uselocale(before);
  return width;
}

}  // namespace norvane

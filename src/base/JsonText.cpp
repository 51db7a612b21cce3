#include "base/JsonText.h"

#include <cstdio>

#include "base/DisplayText.h"
#include "base/Utf8.h"

namespace norvane {

std::string EscapeJsonControls(std::string_view json) {
  std::string out;
  out.reserve(json.size());
  while (!json.empty()) {
    const std::size_t length = WellFormedUtf8Length(json);
    if (length == 0) {  // not UTF-8: left as it came, for the JSON reader to refuse
      out += json.front();
      json.remove_prefix(1);
      continue;
    }
    const char32_t c = DecodeUtf8(json, length);
    // The C0 controls and the JSON's own line breaks pass: outside strings
    // they are white space, inside strings the writer escaped them.
    if ((c >= 0x7F && IsControlCharacter(c)) || IsBidiControl(c) || IsUnicodeLineBreak(c)) {
      char escape[12];  // room for any code point, though only controls come here
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
      out += escape;
    } else {
      out.append(json.substr(0, length));
    }
    json.remove_prefix(length);
  }
  return out;
}

}  // namespace norvane

/*
 * Splits a header block into its first line and its named fields, and takes a single field value
 * such as form-data; name="x" apart into main value and parameters. Names are compared without
 * regard to ASCII case, and spaces and tabs around values are dropped.
 */
#include "HttpHeaderText.h"

#include <algorithm>

namespace norvane::camsim {

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Spaces, control bytes and everything from 0x7F up fail, so a space between name and colon makes
// SplitHeaderBlock refuse the block.
bool IsTokenChar(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b > 0x20 && b < 0x7F && std::string_view("()<>@,;:\\\"/[]?={}").find(c) == std::string_view::npos;
}

}  // namespace

bool SameHeaderName(std::string_view a, std::string_view b) {
  // The sizes must be compared first: this form of std::equal reads as many characters from b as a
  // has.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

std::optional<HeaderBlock> SplitHeaderBlock(std::string_view block) {
  HeaderBlock result;
  bool first = true;
  while (!block.empty()) {
    const std::size_t end = block.find("\r\n");
    const std::string_view line = block.substr(0, end);
    // A last line without CRLF is taken whole and empties the block, which ends the loop.
    block.remove_prefix(end == std::string_view::npos ? block.size() : end + 2);
    if (first) {
      result.firstLine = line;
      first = false;
      continue;
    }
    // A blank line ends the fields; whatever follows it is ignored.
    if (line.empty()) break;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    const std::string_view name = line.substr(0, colon);
    if (!std::all_of(name.begin(), name.end(), IsTokenChar)) return std::nullopt;
    result.fields.push_back({name, Trim(line.substr(colon + 1))});
  }
  return result;
}

// Without a semicolon, find gives npos and substr keeps the whole value.
std::string_view HeaderMainValue(std::string_view value) { return Trim(value.substr(0, value.find(';'))); }

std::optional<std::string> HeaderParameter(std::string_view value, std::string_view key) {
  std::size_t pos = value.find(';');
  while (pos != std::string_view::npos) {
    ++pos;
    const std::size_t equals = value.find('=', pos);
    if (equals == std::string_view::npos) return std::nullopt;
    const std::string_view name = Trim(value.substr(pos, equals - pos));
    pos = equals + 1;
    while (pos < value.size() && (value[pos] == ' ' || value[pos] == '\t')) ++pos;
    std::string parsed;
    if (pos < value.size() && value[pos] == '"') {
      // A quoted string; a backslash takes the next character literally.
      for (++pos; pos < value.size() && value[pos] != '"'; ++pos) {
        // Stepping over the backslash keeps an escaped quote from ending the string: "a\"b" gives
        // a"b.
        if (value[pos] == '\\' && pos + 1 < value.size()) ++pos;
        parsed += value[pos];
      }
      if (pos == value.size()) return std::nullopt;  // no closing quote
      ++pos;
    } else {
      // An unquoted value runs to the next semicolon or the end of the text; a quoted one may
      // contain semicolons.
      const std::size_t end = std::min(value.find(';', pos), value.size());
      parsed = std::string(Trim(value.substr(pos, end - pos)));
      pos = end;
    }
    // The first parameter of that name wins.
    if (SameHeaderName(name, key)) return parsed;
    pos = value.find(';', pos);
  }
  return std::nullopt;
}

}  // namespace norvane::camsim

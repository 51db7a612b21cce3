#include "discovery/RowFilter.h"

#include <algorithm>

namespace norvane {

namespace {

char FoldCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool Contains(std::string_view text, std::string_view needle) {
  // No copies: the filter runs over every text of thousands of rows per key.
  return std::search(text.begin(), text.end(), needle.begin(), needle.end(),
                     [](char a, char b) { return FoldCase(a) == FoldCase(b); }) != text.end();
}

}  // namespace

bool RowMatchesFilter(const CameraRow& row, std::string_view needle) {
  if (needle.empty()) return true;
  return std::any_of(row.texts.begin(), row.texts.end(),
                     [needle](const std::string& text) { return Contains(text, needle); });
}

}  // namespace norvane

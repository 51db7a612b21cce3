#include "discovery/RowFilter.h"

#include <array>

#include "discovery/CameraColumns.h"

namespace norvane {

namespace {

// A-Z as a-z, every other byte as it is: a table, as the filter folds every
// character of thousands of rows for each key typed.
constexpr std::array<char, 256> kFolded = [] {
  std::array<char, 256> folded{};
  for (int c = 0; c < 256; ++c) {
    folded[static_cast<std::size_t>(c)] = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return folded;
}();

char FoldCase(char c) { return kFolded[static_cast<unsigned char>(c)]; }

// `needle` already folded.
bool Contains(std::string_view text, std::string_view needle) {
  if (needle.size() > text.size()) return false;
  const char first = needle.front();
  const std::size_t last = text.size() - needle.size();
  for (std::size_t at = 0; at <= last; ++at) {
    if (FoldCase(text[at]) != first) continue;
    std::size_t i = 1;
    while (i < needle.size() && FoldCase(text[at + i]) == needle[i]) ++i;
    if (i == needle.size()) return true;
  }
  return false;
}

// The text of window column `column` the filter searches: what the window
// shows in it, for every column of CameraColumns the window has.
const std::string& FilteredText(const CameraRow& row, int column) {
  return row.texts[static_cast<std::size_t>(WindowColumn(column).id)];
}

}  // namespace

std::string FoldFilterCase(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) c = FoldCase(c);
  return folded;
}

bool RowMatchesFoldedFilter(const CameraRow& row, std::string_view folded) {
  if (folded.empty()) return true;
  for (int column = 0; column < kColumnCount; ++column) {
    if (Contains(FilteredText(row, column), folded)) return true;
  }
  return false;
}

std::string FilterSearchText(const CameraRow& row) {
  std::size_t size = 0;
  for (int column = 0; column < kColumnCount; ++column) size += FilteredText(row, column).size() + 1;
  std::string joined;
  joined.reserve(size);
  for (int column = 0; column < kColumnCount; ++column) {
    for (const char c : FilteredText(row, column)) joined += FoldCase(c);
    joined += kSearchTextSeparator;
  }
  return joined;
}

bool RowMatchesFoldedFilter(const CameraRow& row, std::string_view searchText, std::string_view folded) {
  if (folded.empty()) return true;
  // A filter holding the separator itself could match across two texts.
  if (folded.find(kSearchTextSeparator) != std::string_view::npos) return RowMatchesFoldedFilter(row, folded);
  return searchText.find(folded) != std::string_view::npos;
}

bool RowMatchesFilter(const CameraRow& row, std::string_view needle) {
  return RowMatchesFoldedFilter(row, FoldFilterCase(needle));
}

}  // namespace norvane

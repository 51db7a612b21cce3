// Which rows a filter text shows: those with a column text that contains it,
// whatever the case of its letters (A-Z; other characters as they are).
#pragma once

#include <string>
#include <string_view>

#include "discovery/CameraTable.h"

namespace norvane {

// True when `needle` is empty or a text of `row` contains it.
bool RowMatchesFilter(const CameraRow& row, std::string_view needle);
// `text` with A-Z as a-z, as the filter compares it.
std::string FoldFilterCase(std::string_view text);
// The same as RowMatchesFilter, for a needle FoldFilterCase has folded once
// for many rows.
bool RowMatchesFoldedFilter(const CameraRow& row, std::string_view folded);
// Every text of `row` folded and joined, each ended by kSearchTextSeparator:
// one text to search instead of a row's many, which the filter of thousands
// of rows searches for each key typed.
inline constexpr char kSearchTextSeparator = '\n';
std::string FilterSearchText(const CameraRow& row);
// RowMatchesFoldedFilter with the row's FilterSearchText made beforehand.
bool RowMatchesFoldedFilter(const CameraRow& row, std::string_view searchText, std::string_view folded);

}  // namespace norvane

// Which rows a filter text shows: those with a column text that contains it,
// whatever the case of its letters (A-Z; other characters as they are).
#pragma once

#include <string>
#include <string_view>

#include "discovery/CameraTable.h"

namespace norvane {

// True when `needle` is empty or a text of `row` contains it.
bool RowMatchesFilter(const CameraRow& row, std::string_view needle);

}  // namespace norvane

// Column texts of a camera row, built from its record when the row is listed or refreshed.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "discovery/CameraTable.h"

namespace norvane {

// The FW Ver. cell: the number the firmware text starts with (DecimalTextToInt)
// printed in lower-case hex from its 32-bit pattern, so "256" shows as "100"
// and "-1" as "ffffffff".
std::string FwVersionText(std::string_view firmware);

// Every column's text for a record listed at row `index`, as each column of
// the window makes it (CameraColumn::cellText). The user id is shown with its
// control characters escaped (EscapeForDisplay); the record keeps the exact text.
std::array<std::string, kColumnCount> MakeRowTexts(const CameraPacket& record, int index);

}  // namespace norvane

// The texts a camera's row shows, made once when the row is created.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "discovery/CameraTable.h"

namespace norvane {

// The leading decimal number of a firmware text (leading blanks and one sign
// allowed, 0 when there is none, held to the 32-bit range) in lower-case hex;
// a negative number prints as its 32-bit two's complement.
std::string FwVersionText(std::string_view firmware);

// Every column's text for a record listed at row `index`. The user id is shown
// with its control characters escaped (EscapeForDisplay); the record keeps the
// exact text.
std::array<std::string, kColumnCount> MakeRowTexts(const CameraPacket& record, int index);

}  // namespace norvane

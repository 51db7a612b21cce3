// Reading numbers out of operator and camera texts the forgiving way classic C
// does: leading blanks and one sign allowed, conversion stops at the first
// non-digit, no digits give 0, and the result is held to the 32-bit range.
#pragma once

#include <cstdint>
#include <string_view>

namespace norvane {

std::int32_t DecimalTextToInt(std::string_view text);

}  // namespace norvane

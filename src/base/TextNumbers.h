// atoi without its undefined behaviour, for operator and camera texts: skips
// leading white space, takes one optional sign and the digits after it, ignores
// the rest ("12abc" is 12, "abc" is 0) and saturates at the int32 limits
// instead of overflowing.
#pragma once

#include <cstdint>
#include <string_view>

namespace norvane {

std::int32_t DecimalTextToInt(std::string_view text);

}  // namespace norvane

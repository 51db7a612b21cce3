// Reading UTF-8 byte by byte, for texts that come from the network and may be
// anything.
#pragma once

#include <cstddef>
#include <string_view>

namespace norvane {

// U+FFFD REPLACEMENT CHARACTER in UTF-8: what a byte becomes that is not part
// of a well-formed sequence.
inline constexpr std::string_view kUtf8Replacement = "\xEF\xBF\xBD";

// Length (1 to 4) of the well-formed UTF-8 sequence at the start of `s`, or 0
// when `s` is empty or does not start with one (stray continuation byte,
// overlong form, surrogate, above U+10FFFF, cut short). Never reads past `s`.
std::size_t WellFormedUtf8Length(std::string_view s);

// The code point of a well-formed sequence of `length` bytes at the start of
// `s`, as WellFormedUtf8Length measured it.
char32_t DecodeUtf8(std::string_view s, std::size_t length);

}  // namespace norvane

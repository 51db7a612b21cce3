// How deeply a JSON text that came from outside nests its lists and objects,
// told before a JSON library builds, copies or walks it: each of those may go
// one call deeper per level, and a file of a few hundred thousand "[" would
// take the stack with it. Every JSON the program reads holds lists of flat
// objects, so a small limit refuses nothing it writes.
#pragma once

#include <string>
#include <string_view>

namespace norvane {

inline constexpr int kJsonDepthLimit = 32;

// Whether `text` nests its arrays and objects no deeper than `limit` levels
// (`[1]` is one level, `[{"a": 1}]` two). Brackets inside strings do not
// count. Whether the text is otherwise valid JSON is left to the parser.
bool JsonNestsWithin(std::string_view text, int limit = kJsonDepthLimit);

// "nested deeper than 32 levels", for the error that refuses such a text.
std::string JsonTooDeepText();

}  // namespace norvane

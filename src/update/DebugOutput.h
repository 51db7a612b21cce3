// The uploader's trace of what it does on standard error: one text per event,
// or the texts of many chunks in one call, each call written whole and as it
// is (a program that writes it to a terminal escapes it first: a trace quotes
// the camera's answers).
#pragma once

#include <string_view>

namespace norvane {

void DebugOutput(std::string_view text);

}  // namespace norvane

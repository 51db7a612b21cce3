// The uploader's trace of what it does on standard error: one text per event,
// or the texts of many chunks in one call, each call written whole.
#pragma once

#include <string_view>

namespace norvane {

void DebugOutput(std::string_view text);

}  // namespace norvane

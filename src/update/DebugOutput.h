// The uploader's trace of what it does, one text per event, on standard error.
#pragma once

#include <string_view>

namespace norvane {

void DebugOutput(std::string_view text);

}  // namespace norvane

// The texts the core hands the window to show, listed here so that lupdate
// finds them: the core is written without Qt and marks nothing. The window
// translates each when it shows it, in the context given here.
#pragma once

#include <span>

namespace norvane::qt {

struct CoreText {
  const char* context;
  const char* source;
};

std::span<const CoreText> CoreTexts();

}  // namespace norvane::qt

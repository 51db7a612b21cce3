// The looks a desktop may give the program: its light or a dark palette, at
// a scale factor of 1 or 2. The scale must be chosen before the application
// starts, so each look runs in a process of its own.
#pragma once

#include <QPalette>
#include <QString>
#include <optional>

namespace norvane::testing {

struct Look {
  bool dark = false;
  int scale = 1;

  // "dark-2x"
  QString Name() const;
};

// From the words "light" or "dark" and "1" or "2"; none for anything else.
std::optional<Look> ParseLook(const char* palette, const char* scale);

// Before the application: the scale, as a desktop sets it for a high-resolution screen.
void SetScaleFactor(const Look& look);
// After it: the Fusion style with the look's palette, as a desktop's theme sets it.
void ApplyStyleAndPalette(const Look& look);
// The look's palette: Fusion's own light one, or a dark theme's.
QPalette PaletteOf(const Look& look);

}  // namespace norvane::testing

// Every control of the main window, where the window's template puts it (in
// dialog units), with its id, kind and initial text and state.
#pragma once

#include <span>

namespace norvane::qt {

enum class ControlKind { Label, GroupBox, Frame, Button, Edit, Progress, Table, InterfaceChoice };

struct ControlSpec {
  int id;  // -1 for controls no code addresses
  ControlKind kind;
  const char* text;
  int x, y, width, height;
  bool enabled = true;
  bool visible = true;
};

// How a control follows the window when it is resized: the table takes the
// growth; the controls above it stay, those below it keep their distance to
// the bottom, and the long ones stretch with the width.
enum class Anchor {
  Top,          // stays where it is
  TopWide,      // stays, and stretches with the width
  Grow,         // stretches both ways
  Bottom,       // keeps its distance to the bottom
  BottomWide,   // keeps its distance to the bottom, and stretches with the width
  BottomRight,  // keeps its distance to the bottom and to the right side
};
Anchor AnchorOf(const ControlSpec& spec);

inline constexpr int kWindowWidthDu = 629;
inline constexpr int kWindowHeightDu = 341;
inline constexpr const char* kWindowTitle = "Norvane v1.0";

// In creation order: later controls lie on top of earlier ones.
std::span<const ControlSpec> MainWindowControls();

}  // namespace norvane::qt

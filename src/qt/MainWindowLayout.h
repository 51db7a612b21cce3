// Every control of the main window, where the window's template puts it (in
// dialog units), with its id, kind and initial text and state.
#pragma once

#include <span>

namespace norvane::qt {

enum class ControlKind { Label, GroupBox, Frame, Button, Edit, Progress, Table };

struct ControlSpec {
  int id;  // -1 for controls no code addresses
  ControlKind kind;
  const char* text;
  int x, y, width, height;
  bool enabled = true;
  bool visible = true;
};

inline constexpr int kWindowWidthDu = 629;
inline constexpr int kWindowHeightDu = 341;
inline constexpr const char* kWindowTitle = "Norvane v1.0";

// In creation order: later controls lie on top of earlier ones.
std::span<const ControlSpec> MainWindowControls();

}  // namespace norvane::qt

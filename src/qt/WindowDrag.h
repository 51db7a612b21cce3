// Moving and resizing a window that has no caption bar, by hand: a left-button
// press in its client area moves it, one in the small square at the
// bottom-right corner resizes it from that corner (the square shows the
// resize cursor). The window forwards its mouse events here.
#pragma once

#include <QPoint>
#include <QSize>

class QMouseEvent;
class QWidget;

namespace norvane::qt {

class WindowDrag {
 public:
  // Side of the corner square, in pixels.
  static constexpr int kGripPx = 10;

  explicit WindowDrag(QWidget& window) : m_window(window) {}

  // True when `local`, a point of a client area of `size`, lies in the corner square.
  static bool InGrip(QPoint local, QSize size);

  // Each returns true when it used the event.
  bool Press(const QMouseEvent& event);
  bool Move(const QMouseEvent& event);
  bool Release(const QMouseEvent& event);
  // The pointer left the window: the resize cursor goes with it.
  void Leave();

 private:
  enum class Mode { None, Moving, Resizing };

  void ShowGripCursor(bool show);

  QWidget& m_window;
  Mode m_mode = Mode::None;
  QPoint m_pressGlobal;
  QPoint m_startPos;
  QSize m_startSize;
};

}  // namespace norvane::qt

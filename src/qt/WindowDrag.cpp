#include "qt/WindowDrag.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace norvane::qt {

bool WindowDrag::InGrip(QPoint local, QSize size) {
  return local.x() >= size.width() - kGripPx && local.x() < size.width() && local.y() >= size.height() - kGripPx &&
         local.y() < size.height();
}

bool WindowDrag::Press(const QMouseEvent& event) {
  if (event.button() != Qt::LeftButton) return false;
  const bool resize = InGrip(event.position().toPoint(), m_window.size());
  // Where the window system offers to drag for us it must: under Wayland a
  // program cannot place its own windows. Elsewhere (the offscreen platform
  // of the tests among them) the window follows the pointer below.
  if (QWindow* handle = m_window.windowHandle()) {
    const bool systemDrag = resize ? handle->startSystemResize(Qt::RightEdge | Qt::BottomEdge)
                                   : handle->startSystemMove();
    if (systemDrag) return true;
  }
  m_mode = resize ? Mode::Resizing : Mode::Moving;
  m_pressGlobal = event.globalPosition().toPoint();
  m_startPos = m_window.pos();
  m_startSize = m_window.size();
  return true;
}

bool WindowDrag::Move(const QMouseEvent& event) {
  if (m_mode != Mode::None && !(event.buttons() & Qt::LeftButton)) m_mode = Mode::None;  // release missed
  if (m_mode == Mode::None) {
    ShowGripCursor(InGrip(event.position().toPoint(), m_window.size()));
    return false;
  }
  const QPoint delta = event.globalPosition().toPoint() - m_pressGlobal;
  if (m_mode == Mode::Moving) {
    m_window.move(m_startPos + delta);
  } else {
    m_window.resize(m_startSize + QSize(delta.x(), delta.y()));
  }
  return true;
}

bool WindowDrag::Release(const QMouseEvent& event) {
  if (event.button() != Qt::LeftButton || m_mode == Mode::None) return false;
  m_mode = Mode::None;
  return true;
}

void WindowDrag::Leave() {
  if (m_mode == Mode::None) ShowGripCursor(false);
}

void WindowDrag::ShowGripCursor(bool show) {
  if (show) {
    m_window.setCursor(Qt::SizeAllCursor);
  } else if (m_window.testAttribute(Qt::WA_SetCursor)) {
    m_window.unsetCursor();
  }
}

}  // namespace norvane::qt

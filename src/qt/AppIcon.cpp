/*
 * Paints one camera drawing afresh at six pixel sizes and gathers the results in a single icon, so
 * small sizes are drawn as shapes rather than shrunk from a large picture.
 */
#include "qt/AppIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace norvane::qt {

namespace {

QPixmap DrawCamera(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // The shapes below use a 64 by 64 grid. Dividing by 64.0 keeps the fraction: size 24 scales by
  // 0.375, where integer division would give 0.
  p.scale(size / 64.0, size / 64.0);

  // Body.
  QLinearGradient body(0, 14, 0, 50);
  body.setColorAt(0, QColor(0x3C, 0x6E, 0xB4));
  body.setColorAt(1, QColor(0x1E, 0x3A, 0x6E));
  p.setPen(QPen(QColor(0x12, 0x22, 0x44), 2));
  p.setBrush(body);
  p.drawRoundedRect(QRectF(6, 16, 44, 32), 6, 6);
  // Hood over the lens.
  p.setBrush(QColor(0x28, 0x50, 0x8C));
  // Painted after the body, so it covers the body's right end from x 44 to 50.
  p.drawRoundedRect(QRectF(44, 22, 14, 20), 3, 3);
  // Lens.
  QRadialGradient glass(QPointF(24, 30), 12);
  glass.setColorAt(0, QColor(0xB8, 0xE0, 0xFF));
  glass.setColorAt(0.5, QColor(0x30, 0x70, 0xB0));
  glass.setColorAt(1, QColor(0x08, 0x18, 0x30));
  p.setBrush(glass);
  p.setPen(QPen(QColor(0xE0, 0xE8, 0xF0), 2.5));
  p.drawEllipse(QPointF(26, 32), 11, 11);
  // Status light.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x40, 0xE0, 0x60));
  p.drawEllipse(QPointF(12, 22), 3, 3);
  // Mount.
  p.setBrush(QColor(0x55, 0x5F, 0x6E));
  p.drawRect(QRectF(22, 48, 10, 8));
  p.drawRoundedRect(QRectF(14, 55, 26, 5), 2, 2);
  return pixmap;
}

}  // namespace

// QPixmap needs the GUI application object to exist before this is called.
QIcon MakeAppIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128}) icon.addPixmap(DrawCamera(size));
  return icon;
}

}  // namespace norvane::qt

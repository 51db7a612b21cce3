/*
 * Paints one of three fixed signs at a given point, in shapes laid out on a grid of 31 by 28.
 * PaintDialogPicture moves the origin to that point, fills the ground and passes the painter to
 * the helper for the sign. The helpers leave pen, brush and font changed and rely on it to put
 * them back.
 */
#include "qt/DialogPictures.h"

#include <QPainter>
#include <QPolygonF>

namespace norvane::qt {

namespace {

const QColor kLightGrey(0xC8, 0xCD, 0xD2);

void PaintWarning(QPainter& p) {
  const QPolygonF triangle({{15.5, 2.5}, {28.5, 25.5}, {2.5, 25.5}});
  p.setPen(QPen(QColor(0xC7, 0x7C, 0x0E), 1));
  p.setBrush(DialogPictureAccent(DialogPicture::Warning));
  p.drawPolygon(triangle);
  p.setPen(Qt::NoPen);
  p.setBrush(DialogPictureMark(DialogPicture::Warning));
  p.drawRoundedRect(QRectF(14, 9, 3, 10), 1.2, 1.2);
  p.drawEllipse(QPointF(15.5, 22), 1.6, 1.6);
}

void PaintInformation(QPainter& p) {
  p.setPen(Qt::NoPen);
  p.setBrush(DialogPictureAccent(DialogPicture::Information));
  p.drawEllipse(QPointF(15.5, 14), 11.5, 11.5);
  p.setBrush(DialogPictureMark(DialogPicture::Information));
  p.drawEllipse(QPointF(15.5, 8), 2, 2);
  p.drawRoundedRect(QRectF(13.8, 11.5, 3.4, 10.5), 1, 1);
}

void PaintIpMonitor(QPainter& p) {
  p.setPen(Qt::NoPen);
  p.setBrush(kLightGrey);
  p.drawRoundedRect(QRectF(3, 2, 25, 18), 2, 2);
  p.drawRect(QRectF(13.5, 20, 4, 3));
  p.drawRoundedRect(QRectF(9, 23, 13, 3), 1, 1);
  // Two units in from the body on each side: the body spans 3 to 28 across and 2 to 20 down, the
  // screen 5 to 26 and 4 to 18.
  const QRect screen(5, 4, 21, 14);
  p.fillRect(screen, DialogPictureAccent(DialogPicture::IpMonitor));
  QFont font = p.font();
  // Sized in pixels, so the letters keep to the screen's height of 14 whatever font the caller's
  // painter carries.
  font.setPixelSize(10);
  font.setBold(true);
  p.setFont(font);
  p.setPen(DialogPictureMark(DialogPicture::IpMonitor));
  p.drawText(screen, Qt::AlignCenter, QStringLiteral("IP"));
}

}  // namespace

QColor DialogPictureAccent(DialogPicture picture) {
  switch (picture) {
    case DialogPicture::Warning: return {0xF5, 0xA6, 0x23};
    case DialogPicture::Information: return {0x5B, 0x9C, 0xF0};
    case DialogPicture::IpMonitor: return {0x1F, 0x9E, 0x89};
  }
  return {};
}

QColor DialogPictureGround() { return {0x1E, 0x22, 0x27}; }

// Cut out of the sign in the ground's colour: no light mark reads well enough
// on an accent light enough to stand out from the dark ground.
QColor DialogPictureMark(DialogPicture /*picture*/) { return DialogPictureGround(); }

void PaintDialogPicture(QPainter& painter, DialogPicture picture, QPoint topLeft) {
  // The matching restore() undoes the shift, the antialiasing and whatever the helpers set, so the
  // caller's painter comes back as it was.
  painter.save();
  painter.translate(topLeft);
  painter.fillRect(QRect(QPoint(0, 0), kDialogPictureSize), DialogPictureGround());
  painter.setRenderHint(QPainter::Antialiasing);
  switch (picture) {
    case DialogPicture::Warning: PaintWarning(painter); break;
    case DialogPicture::Information: PaintInformation(painter); break;
    case DialogPicture::IpMonitor: PaintIpMonitor(painter); break;
  }
  painter.restore();
}

}  // namespace norvane::qt

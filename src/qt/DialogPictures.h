// The small pictures in the top-left corner of the pop-up dialogs, drawn
// rather than loaded: a warning sign, an information sign and a monitor
// showing "IP", each on a dark ground. They are painted as shapes, so they are
// as sharp as the screen at any scale, and their colours are fixed: the
// ground keeps them apart from a light or a dark window alike.
#pragma once

#include <QColor>
#include <QPoint>
#include <QSize>

class QPainter;

namespace norvane::qt {

enum class DialogPicture { Warning, Information, IpMonitor };

inline constexpr QSize kDialogPictureSize(31, 28);

// The colour that sets a picture apart from the others: the triangle of the
// warning, the disc of the information sign, the screen of the monitor.
QColor DialogPictureAccent(DialogPicture picture);
QColor DialogPictureGround();
// The colour of what is drawn on the accent: the exclamation mark, the "i", the "IP".
QColor DialogPictureMark(DialogPicture picture);

void PaintDialogPicture(QPainter& painter, DialogPicture picture, QPoint topLeft);

}  // namespace norvane::qt

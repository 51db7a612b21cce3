// Texts of the core (UTF-8) as Qt strings, and the font every window of the
// program lays itself out with.
#pragma once

#include <QApplication>
#include <QFont>
#include <QString>
#include <string_view>

namespace norvane::qt {

inline QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The application's font at 9 points, the size the dialog-unit layouts were drawn for.
inline QFont DialogFont() {
  QFont font = QApplication::font();
  font.setPointSize(9);
  return font;
}

}  // namespace norvane::qt

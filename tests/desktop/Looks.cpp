/*
 * Turns two words, a palette and a scale, into a Look and applies it to a Qt program in two
 * stages. The scale goes through the environment, so it must be set before the application object
 * exists; style and palette are set on the application afterwards.
 */
#include "Looks.h"

#include <QApplication>
#include <QStyle>
#include <cstring>

namespace norvane::testing {

namespace {

// A dark theme's palette, with the disabled colours greyed as such themes grey them.
QPalette DarkPalette() {
  QPalette p;
  const QColor text(0xEE, 0xEE, 0xEE);
  const QColor window(0x35, 0x35, 0x35);
  p.setColor(QPalette::Window, window);
  p.setColor(QPalette::WindowText, text);
  p.setColor(QPalette::Base, QColor(0x26, 0x26, 0x26));
  p.setColor(QPalette::AlternateBase, QColor(0x30, 0x30, 0x30));
  p.setColor(QPalette::Text, text);
  p.setColor(QPalette::PlaceholderText, QColor(0xA0, 0xA0, 0xA0));
  p.setColor(QPalette::Button, QColor(0x3C, 0x3C, 0x3C));
  p.setColor(QPalette::ButtonText, text);
  p.setColor(QPalette::BrightText, QColor(0xFF, 0x6B, 0x6B));
  p.setColor(QPalette::Light, QColor(0x5A, 0x5A, 0x5A));
  p.setColor(QPalette::Midlight, QColor(0x4A, 0x4A, 0x4A));
  p.setColor(QPalette::Mid, QColor(0x2A, 0x2A, 0x2A));
  p.setColor(QPalette::Dark, QColor(0x20, 0x20, 0x20));
  p.setColor(QPalette::Shadow, QColor(0x10, 0x10, 0x10));
  p.setColor(QPalette::Highlight, QColor(0x2F, 0x65, 0xCA));
  p.setColor(QPalette::HighlightedText, Qt::white);
  p.setColor(QPalette::Link, QColor(0x8A, 0xB4, 0xF8));
  p.setColor(QPalette::LinkVisited, QColor(0xC5, 0x8A, 0xF9));
  p.setColor(QPalette::ToolTipBase, QColor(0x45, 0x45, 0x45));
  p.setColor(QPalette::ToolTipText, text);
  const QColor greyed(0x7A, 0x7A, 0x7A);
  // The two-argument setColor calls above fill every colour group, disabled included, so these
  // overrides have to come after them.
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    p.setColor(QPalette::Disabled, role, greyed);
  }
  p.setColor(QPalette::Disabled, QPalette::Base, window);
  p.setColor(QPalette::Disabled, QPalette::Button, window);
  p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x50, 0x50, 0x50));
  return p;
}

}  // namespace

QString Look::Name() const { return QStringLiteral("%1-%2x").arg(dark ? "dark" : "light").arg(scale); }

// Matches exactly, case included: "dark" and "2" give a look named "dark-2x", while "Dark" or "3"
// gives nullopt. "light" and "1" assign nothing and rely on Look's initial values. Neither pointer
// may be null, since strcmp reads both.
std::optional<Look> ParseLook(const char* palette, const char* scale) {
  Look look;
  if (std::strcmp(palette, "dark") == 0) {
    look.dark = true;
  } else if (std::strcmp(palette, "light") != 0) {
    return std::nullopt;
  }
  if (std::strcmp(scale, "2") == 0) {
    look.scale = 2;
  } else if (std::strcmp(scale, "1") != 0) {
    return std::nullopt;
  }
  return look;
}

// Qt reads this variable while the application object is constructed; a later call does not
// rescale it.
void SetScaleFactor(const Look& look) { qputenv("QT_SCALE_FACTOR", QByteArray::number(look.scale)); }

void ApplyStyleAndPalette(const Look& look) {
  // The style comes first because the light palette is taken from whichever style is current.
  QApplication::setStyle(QStringLiteral("Fusion"));
  QApplication::setPalette(PaletteOf(look));
}

QPalette PaletteOf(const Look& look) { return look.dark ? DarkPalette() : QApplication::style()->standardPalette(); }

}  // namespace norvane::testing

#include "TextFaults.h"

#include <QHash>
#include <QWidget>
#include <algorithm>

#include "qt/Contrast.h"

namespace norvane::testing {

using qt::ContrastRatio;
using qt::kTextContrast;

namespace {

// What lies behind a text in `area`: the commonest colour of those unlike
// the text's own `ink`; the commonest of all where every one is like it. (At
// a high scale a text's strokes can outnumber any one shade of a shaded button.)
QColor GroundOf(const QImage& image, const QRect& area, const QColor& ink) {
  QHash<QRgb, int> unlike, all;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      ++all[pixel];
      if (ContrastRatio(QColor::fromRgb(pixel), ink) >= 1.5) ++unlike[pixel];
    }
  }
  const QHash<QRgb, int>& counts = unlike.isEmpty() ? all : unlike;
  const auto commonest = std::max_element(counts.cbegin(), counts.cend());
  return QColor::fromRgb(commonest.key());
}

// The pixel of `area` that stands out most from `ground`: the text's full colour.
QColor StrongestInk(const QImage& image, const QRect& area, const QColor& ground) {
  QColor strongest = ground;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor c = QColor::fromRgb(image.pixel(x, y));
      if (ContrastRatio(c, ground) > ContrastRatio(strongest, ground)) strongest = c;
    }
  }
  return strongest;
}

}  // namespace

QRect InImage(const QRect& r, const QWidget& painter, const QWidget& window, const QImage& image) {
  const QPoint topLeft = painter.mapTo(&window, r.topLeft());
  const qreal ratio = image.devicePixelRatio();
  return QRectF(QPointF(topLeft) * ratio, QSizeF(r.size()) * ratio).toRect().intersected(image.rect());
}

QStringList TextFaults(const std::vector<TextSpot>& spots, const QWidget& window, const QImage& image) {
  QStringList faults;
  for (const TextSpot& spot : spots) {
    if (!spot.Fits()) faults << QStringLiteral("clipped: ") + spot.Describe();
    if (!spot.contrastCounts) continue;
    const QRect area = InImage(spot.textRect.intersected(spot.room), *spot.painter, window, image);
    if (area.isEmpty()) continue;  // nothing of it shows; reported as clipped
    const QColor behind = GroundOf(image, area, spot.ink);
    const QColor seen = StrongestInk(image, area, behind);
    const double byRoles = ContrastRatio(spot.ink, spot.ground);
    const double painted = ContrastRatio(spot.ink, behind);
    const double inkSeen = ContrastRatio(seen, behind);
    if (std::min({byRoles, painted, inkSeen}) < kTextContrast) {
      faults << QStringLiteral(
                    "low contrast: %1: ink %2 on %3 by the palette %4:1; on %5 as painted %6:1; "
                    "strongest ink painted %7, %8:1")
                    .arg(spot.control + QStringLiteral(" \"") + spot.text + QStringLiteral("\""), spot.ink.name(),
                         spot.ground.name())
                    .arg(byRoles, 0, 'f', 2)
                    .arg(behind.name())
                    .arg(painted, 0, 'f', 2)
                    .arg(seen.name())
                    .arg(inkSeen, 0, 'f', 2);
    }
  }
  return faults;
}

}  // namespace norvane::testing

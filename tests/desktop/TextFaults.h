// What is wrong with the texts of a shown window: each one that its control
// cuts short, and each one that does not stand out at 4.5:1 from what is
// behind it, by the palette roles it is painted with, by the grabbed image of
// the window, and by the strongest ink the image shows there.
#pragma once

#include <QImage>
#include <QRect>
#include <QStringList>
#include <vector>

#include "TextSpots.h"

class QWidget;

namespace norvane::testing {

// `r`, in `painter`'s coordinates, as device pixels of `image`, the grab of `window`.
QRect InImage(const QRect& r, const QWidget& painter, const QWidget& window, const QImage& image);

// Every fault of `spots`, texts of `window` grabbed as `image`, one a line naming the control and the numbers.
QStringList TextFaults(const std::vector<TextSpot>& spots, const QWidget& window, const QImage& image);

}  // namespace norvane::testing

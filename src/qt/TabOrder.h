// Keyboard focus in reading order: Tab goes through a window's controls top to
// bottom and, in a row, left to right, whatever order they were made in.
#pragma once

#include <QRect>
#include <vector>

class QWidget;

namespace norvane::qt {

struct PlacedControl {
  QWidget* widget;
  QRect place;  // where it sits in its window, which decides its turn
};

// Chains the focus through `controls` in reading order. A control that takes
// no focus itself but holds controls that do (an address field's parts) passes
// it through those, in their own order.
void ChainInReadingOrder(std::vector<PlacedControl> controls);

}  // namespace norvane::qt

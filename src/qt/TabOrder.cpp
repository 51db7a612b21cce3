#include "qt/TabOrder.h"

#include <QWidget>
#include <algorithm>

namespace norvane::qt {

namespace {

bool TakesTabFocus(const QWidget& widget) { return (widget.focusPolicy() & Qt::TabFocus) != 0; }

// `control` itself, or the children that take the focus for it, in their focus chain's order.
std::vector<QWidget*> FocusTakers(QWidget* control) {
  if (TakesTabFocus(*control)) return {control};
  std::vector<QWidget*> takers;
  for (QWidget* next = control->nextInFocusChain(); next != control && control->isAncestorOf(next);
       next = next->nextInFocusChain()) {
    if (TakesTabFocus(*next)) takers.push_back(next);
  }
  return takers;
}

}  // namespace

void ChainInReadingOrder(std::vector<PlacedControl> controls) {
  std::stable_sort(controls.begin(), controls.end(), [](const PlacedControl& a, const PlacedControl& b) {
    if (a.place.top() != b.place.top()) return a.place.top() < b.place.top();
    return a.place.left() < b.place.left();
  });
  // Every taker is found before the chain changes.
  std::vector<QWidget*> chain;
  for (const PlacedControl& control : controls) {
    const std::vector<QWidget*> takers = FocusTakers(control.widget);
    chain.insert(chain.end(), takers.begin(), takers.end());
  }
  for (std::size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

}  // namespace norvane::qt

// The contrast between two colours as the Web Content Accessibility Guidelines
// measure it, (L1 + 0.05) / (L2 + 0.05) of their relative luminances: from 1
// (the same colour) to 21 (black on white). Text wants at least 4.5.
#pragma once

#include <QColor>
#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace norvane::qt {

inline constexpr double kTextContrast = 4.5;

inline double RelativeLuminance(const QColor& colour) {
  // Each sRGB channel back to linear light.
  auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  const QColor rgb = colour.toRgb();
  return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

inline double ContrastRatio(const QColor& a, const QColor& b) {
  const double la = RelativeLuminance(a);
  const double lb = RelativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Of `candidates`, the one that stands out most against `ground`.
inline QColor MostContrasting(const QColor& ground, std::initializer_list<QColor> candidates) {
  return *std::max_element(candidates.begin(), candidates.end(), [&](const QColor& a, const QColor& b) {
    return ContrastRatio(a, ground) < ContrastRatio(b, ground);
  });
}

}  // namespace norvane::qt

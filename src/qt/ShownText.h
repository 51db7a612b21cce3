// The window's texts in the user's language. The core's texts are English and
// stay so in the core; the window translates each as it shows it, in the
// translation context of the class that shows it. A text with no translation
// is shown as it is.
#pragma once

#include <QCoreApplication>
#include <QString>
#include <string>
#include <string_view>

namespace norvane::qt {

// The translation contexts of the windows that show the core's texts: their class names, as tr() uses them.
inline constexpr const char* kMainWindowContext = "norvane::qt::MainWindow";

inline QString Translated(const char* context, std::string_view source) {
  const std::string text(source);
  return QCoreApplication::translate(context, text.c_str());
}

}  // namespace norvane::qt

// The program's language: the user's locale (LANGUAGE, LC_ALL, LC_MESSAGES,
// LANG, as QLocale::system() reads them) chooses it, English when no
// translation fits. The program's own translations are built into it; Qt's
// translations of its standard buttons and choosers come from the system when
// they are installed.
#pragma once

#include <QLocale>

class QCoreApplication;

namespace norvane::qt {

// Where the program's built-in translations are: norvane_de.qm and the like.
inline constexpr const char* kTranslationsFolder = ":/i18n";

// Installs the translators for `locale` on `app`; they are `app`'s children.
// Returns whether the program's own translation for it was found.
bool InstallTranslations(QCoreApplication& app, const QLocale& locale = QLocale::system());

}  // namespace norvane::qt

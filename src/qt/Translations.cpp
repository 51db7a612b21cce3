/*
 * Loads Qt's texts and the program's own as two separate translators. Either may be missing
 * without harm to the other, and the result speaks for the program's own alone.
 */
#include "qt/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace norvane::qt {

bool InstallTranslations(QCoreApplication& app, const QLocale& locale) {
  // Qt's own texts: the message boxes' buttons, the file chooser.
  auto* qtTexts = new QTranslator(&app);
  if (qtTexts->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(qtTexts);
  } else {
    delete qtTexts;
  }
  auto* ownTexts = new QTranslator(&app);
  if (ownTexts->load(locale, QStringLiteral("norvane"), QStringLiteral("_"),
                     QString::fromLatin1(kTranslationsFolder))) {
    // Qt asks the translator installed last first, so the program's texts go before Qt's.
    QCoreApplication::installTranslator(ownTexts);
    return true;
  }
  delete ownTexts;
  return false;
}

}  // namespace norvane::qt

/*
 * Builds the functions that word the core's phrases in the user's language. Each one translates
 * when it is called, not when the set is made. Phrases with a count go through Counted, which
 * falls back to the core's English functions when no translation is found; the others fall back to
 * their English source text.
 */
#include "qt/TranslatedPhrases.h"

#include <QCoreApplication>
#include <QString>
#include <functional>
#include <string>

#include "qt/ShownText.h"

namespace norvane::qt {

namespace {

// A text with a count, translated with its plural forms. English has no
// translation file, and its source says "camera(s)": without a translation
// the core's own English is shown, which says "camera" or "cameras".
std::string Counted(const char* context, const char* source, long n, const QString& argument,
                    const std::function<std::string()>& english) {
  // Qt puts the number in place of %n even when it finds no translation. For n = 3, "%n camera(s)
  // listed" then comes back as "3 camera(s) listed", the same text as built here by hand, and that
  // equality is the sign to use the English phrase. The comparison has to come before %1 is filled
  // in, as both texts still hold it.
  const QString translated = QCoreApplication::translate(context, source, nullptr, static_cast<int>(n));
  QString untranslated = QString::fromUtf8(source);
  untranslated.replace(QStringLiteral("%n"), QString::number(n));
  if (translated == untranslated) return english();
  // A null argument marks a text without %1; calling arg() on such a text would make Qt warn about
  // a missing place marker.
  return (argument.isNull() ? translated : translated.arg(argument)).toStdString();
}

}  // namespace

// The functions capture the English set by value because the local one ends with this call.
ShownPhrases TranslatedPhrases() {
  const ShownPhrases english = EnglishPhrases();
  ShownPhrases phrases;
  phrases.camerasListed = [english](int rows) {
    // Zero has a text of its own, since a plural form could only say a number of cameras.
    if (rows == 0) return QCoreApplication::translate("norvane::qt::MainWindow", "No camera listed").toStdString();
    return Counted("norvane::qt::MainWindow", QT_TRANSLATE_N_NOOP("norvane::qt::MainWindow", "%n camera(s) listed"),
                   rows, QString(), [&] { return english.camerasListed(rows); });
  };
  phrases.searchedOn = [](const std::string& interfaces) {
    return QCoreApplication::translate("norvane::qt::MainWindow", "searched on %1")
        .arg(QString::fromStdString(interfaces))
        .toStdString();
  };
  phrases.notListed = [english](long dropped, int tableRows) {
    return Counted("norvane::qt::MainWindow",
                   QT_TRANSLATE_N_NOOP("norvane::qt::MainWindow", "%n camera(s) not listed: the table holds %1 rows"),
                   dropped, QString::number(tableRows), [&] { return english.notListed(dropped, tableRows); });
  };
  phrases.unansweredNotListed = [english](long dropped) {
    return Counted("norvane::qt::MainWindow",
                   QT_TRANSLATE_N_NOOP("norvane::qt::MainWindow", "%n record(s) not listed: they answered no search"),
                   dropped, QString(), [&] { return english.unansweredNotListed(dropped); });
  };
  // The command names and outcomes are listed in CoreTexts.cpp.
  phrases.commandWord = [](std::string_view word) { return Translated(kMainWindowContext, word).toStdString(); };
  // An empty interface name picks the wording that speaks of this computer. The two values go into
  // one arg() call, so a percent sign in the interface's name is not taken for a place marker.
  phrases.freeInSubnet = [](const std::string& interfaceName, const std::string& address) {
    const QString where = QString::fromStdString(interfaceName);
    const QString text = where.isEmpty()
                             ? QCoreApplication::translate("norvane::qt::QtIpChangeDialog",
                                                           "Free in this computer's subnet: %1")
                                   .arg(QString::fromStdString(address))
                             : QCoreApplication::translate("norvane::qt::QtIpChangeDialog", "Free in %1's subnet: %2")
                                   .arg(where, QString::fromStdString(address));
    return text.toStdString();
  };
  phrases.changesCamera = [](const std::string& mac, const std::string& address) {
    return QCoreApplication::translate("norvane::qt::QtIpChangeDialog", "Changes %1, now %2")
        .arg(QString::fromStdString(mac), QString::fromStdString(address))
        .toStdString();
  };
  // The range is translated first and then put into the counted text as %1, so a language can
  // order its two ends in its own way.
  phrases.camerasGetRange = [english](int cameras, const std::string& first, const std::string& last) {
    const QString range = QCoreApplication::translate("norvane::qt::QtIpChangeDialog", "%1 to %2")
                              .arg(QString::fromStdString(first), QString::fromStdString(last));
    return Counted("norvane::qt::QtIpChangeDialog",
                   QT_TRANSLATE_N_NOOP("norvane::qt::QtIpChangeDialog", "%n camera(s) get %1:"), cameras, range,
                   [&] { return english.camerasGetRange(cameras, first, last); });
  };
  phrases.andMore = [english](int cameras) {
    return Counted("norvane::qt::QtIpChangeDialog", QT_TRANSLATE_N_NOOP("norvane::qt::QtIpChangeDialog", "and %n more"),
                   cameras, QString(), [&] { return english.andMore(cameras); });
  };
  return phrases;
}

}  // namespace norvane::qt

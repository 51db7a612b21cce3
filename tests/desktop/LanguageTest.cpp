// The window speaks the user's language: run once with LANG and LC_ALL set to
// German and once to C (see CMakeLists.txt), it shows its controls and dialogs
// in German or English, while the column titles and the operator's messages
// stay in English word for word, and the core still reads English captions.
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QTranslator>
#include <QtTest>
#include <array>
#include <memory>

#include "CameraRecords.h"
#include "DesktopSuites.h"
#include "commands/AddressSuggestion.h"
#include "discovery/CameraColumns.h"
#include "discovery/ShownPhrases.h"
#include "qt/CoreTexts.h"
#include "qt/DesktopProgram.h"
#include "qt/PopupControls.h"
#include "qt/QtNotifyDialog.h"
#include "qt/QtText.h"
#include "qt/Translations.h"
#include "res/ControlIds.h"
#include "res/Strings.h"

using namespace norvane;
using namespace norvane::qt;

namespace {

// The language the ctest entry set up: "de" or "en".
bool ExpectGerman() { return qEnvironmentVariable("NORVANE_TEST_LANGUAGE") == QStringLiteral("de"); }

QString Shown(const QWidget* control) {
  if (auto* button = qobject_cast<const QAbstractButton*>(control)) return button->text();
  if (auto* label = qobject_cast<const QLabel*>(control)) return label->text();
  if (auto* group = qobject_cast<const QGroupBox*>(control)) return group->title();
  return {};
}

struct Caption {
  int id;
  const char* english;
  const char* german;
};

// Every captioned control below `root`, whatever its depth.
QList<QWidget*> Captioned(QWidget& root) {
  QList<QWidget*> found;
  for (QWidget* w : root.findChildren<QWidget*>()) {
    if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLabel*>(w) || qobject_cast<QGroupBox*>(w)) found << w;
  }
  return found;
}

}  // namespace

class LanguageTest : public QObject {
  Q_OBJECT

 private slots:
  void localeIsTheOneTheEnvironmentSets() {
    // Guards the other cases: they must not check English when German was meant.
    QCOMPARE(QLocale::system().language(), ExpectGerman() ? QLocale::German : QLocale::C);
  }

  void mainWindowShowsCaptionsInTheLanguage() {
    DesktopProgram program;
    MainWindow& window = program.Window();
    const std::array captions = {
        Caption{IDC_START_SCAN, "START SCAN", "SUCHEN"}, Caption{IDC_IP_CHANGE, "IP-CHANGE", "IP ÄNDERN"},
        Caption{IDC_REBOOT, "REBOOT", "NEUSTART"},       Caption{IDC_DELETE, "DELETE", "ENTFERNEN"},
        Caption{IDC_ALL_CLEAR, "ALL CLEAR", "LEEREN"},   Caption{IDC_MODE_LABEL, "NORMAL MODE", "NORMALMODUS"},
        Caption{IDC_KEY_CENTER, "Center", "Mitte"},      Caption{IDC_UPDATE, "UPDATE", "HOCHLADEN"},
    };
    for (const Caption& caption : captions) {
      QWidget* control = window.Control(caption.id);
      QCOMPARE(Shown(control), QString::fromUtf8(ExpectGerman() ? caption.german : caption.english));
      // The core reads its own words back, whatever the window shows.
      QCOMPARE(window.GetControlText(caption.id), std::string(caption.english));
    }
    // A caption the core changes is shown translated too.
    window.SetControlText(IDC_START_SCAN, "STOP");
    QCOMPARE(Shown(window.Control(IDC_START_SCAN)), ExpectGerman() ? QStringLiteral("STOPP") : QStringLiteral("STOP"));
    QCOMPARE(window.FilterField()->placeholderText(),
             ExpectGerman() ? QStringLiteral("Filter: beliebige Spalte") : QStringLiteral("Filter: any column"));
    QCOMPARE(window.Interfaces()->itemText(0),
             ExpectGerman() ? QStringLiteral("Alle Schnittstellen") : QStringLiteral("All interfaces"));
    QCOMPARE(window.Table()->accessibleName(),
             ExpectGerman() ? QStringLiteral("Kameraliste") : QStringLiteral("Camera list"));
  }

  // The core builds these from numbers and names with the phrases the window
  // put in use; English stays word for word as the core makes it.
  void statusLineAndSuggestionInTheLanguage() {
    DesktopProgram program;
    MainWindow& window = program.Window();
    window.Dialog().AddCameraRow(testing::MakeReply(1));
    window.Dialog().AddCameraRow(testing::MakeReply(2));
    QTRY_COMPARE(QString::fromStdString(window.GetControlText(IDC_STATUS_LINE)),
                 ExpectGerman() ? QStringLiteral("2 Kameras gelistet") : QStringLiteral("2 cameras listed"));

    struct Phrase {
      std::string shown;
      const char* english;
      const char* german;
    };
    const ShownPhrases& phrases = Phrases();
    const std::array shown = {
        Phrase{phrases.camerasListed(0), "No camera listed", "Keine Kamera gelistet"},
        Phrase{phrases.camerasListed(1), "1 camera listed", "1 Kamera gelistet"},
        Phrase{phrases.searchedOn("eth0 10.0.0.200"), "searched on eth0 10.0.0.200", "gesucht auf eth0 10.0.0.200"},
        Phrase{phrases.notListed(1, 20000), "1 camera not listed: the table holds 20000 rows",
               "1 Kamera nicht gelistet: die Tabelle fasst 20000 Zeilen"},
        Phrase{phrases.notListed(3, 20000), "3 cameras not listed: the table holds 20000 rows",
               "3 Kameras nicht gelistet: die Tabelle fasst 20000 Zeilen"},
        Phrase{phrases.commandWord("IP change") + ": 1 " + phrases.commandWord("not applied"),
               "IP change: 1 not applied", "IP-Änderung: 1 nicht übernommen"},
        Phrase{SuggestionText({"eth0", {10, 0, 0, 7}, {255, 255, 255, 0}}), "Free in eth0's subnet: 10.0.0.7",
               "Frei im Subnetz von eth0: 10.0.0.7"},
        Phrase{SuggestionText({"", {10, 0, 0, 7}, {255, 255, 255, 0}}), "Free in this computer's subnet: 10.0.0.7",
               "Frei im Subnetz dieses Computers: 10.0.0.7"},
        Phrase{phrases.changesCamera("02:4E:56:00:00:01", "10.0.0.9"), "Changes 02:4E:56:00:00:01, now 10.0.0.9",
               "Ändert 02:4E:56:00:00:01, jetzt 10.0.0.9"},
        Phrase{phrases.camerasGetRange(3, "10.0.0.20", "10.0.0.22"),
               "3 cameras get 10.0.0.20 to 10.0.0.22:", "3 Kameras erhalten 10.0.0.20 bis 10.0.0.22:"},
        Phrase{phrases.andMore(2), "and 2 more", "und 2 weitere"},
    };
    for (const Phrase& phrase : shown) {
      QCOMPARE(QString::fromStdString(phrase.shown),
               QString::fromUtf8(ExpectGerman() ? phrase.german : phrase.english));
    }
  }

  void columnTitlesStayEnglish() {
    DesktopProgram program;
    QTableView* table = program.Window().Table();
    QCOMPARE(table->model()->columnCount(), kColumnCount);
    for (int column = 0; column < kColumnCount; ++column) {
      QCOMPARE(table->model()->headerData(column, Qt::Horizontal).toString(), ToQString(WindowColumn(column).title));
    }
  }

  void operatorMessagesStayEnglish() {
    DesktopProgram program;
    MainWindow& window = program.Window();
    // Two cameras selected: the MAC change refuses with its message.
    window.Dialog().OnCameraReply(testing::MakeReply(1));
    window.Dialog().OnCameraReply(testing::MakeReply(2));
    window.Table()->selectAll();
    QString shownText;
    QTimer::singleShot(0, &window, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      QVERIFY(box != nullptr);
      shownText = box->text();
      box->accept();
    });
    window.Dialog().OnCommandButton(IDC_MAC);
    QCOMPARE(shownText, QStringLiteral("MAC Change is possible just One Selected."));
  }

  void dialogShowsCaptionsInTheLanguage() {
    CNotifyDlg logic;
    logic.m_nSelectedCount = 2;
    logic.m_mode = NotifyMode::kReboot;
    QtNotifyDialog dialog(logic);
    dialog.InitDialog();
    const std::array captions = {
        Caption{kOkButtonId, "Yes", "Ja"},
        Caption{kCancelButtonId, "No", "Nein"},
        Caption{CNotifyDlg::IDC_QUESTION, "Do you want to reboot?", "Neu starten?"},
    };
    for (const Caption& caption : captions) {
      QCOMPARE(Shown(dialog.Control(caption.id)), QString::fromUtf8(ExpectGerman() ? caption.german : caption.english));
      QCOMPARE(dialog.GetText(caption.id), std::string(caption.english));
    }
    // Untitled on screen, but titled for a screen reader.
    QCOMPARE(dialog.windowTitle(), ExpectGerman() ? QStringLiteral("Bestätigung") : QStringLiteral("Confirmation"));
  }

  // Whatever the language of this run, the German file has a finished entry
  // for every caption the window and the dialog show and every text the core hands it.
  void germanTranslationIsComplete() {
    QTranslator german;
    QVERIFY(german.load(QStringLiteral("norvane_de"), QString::fromLatin1(kTranslationsFolder)));
    for (const CoreText& text : CoreTexts()) {
      QVERIFY2(!german.translate(text.context, text.source).isEmpty(), text.source);
    }
    DesktopProgram program;
    CNotifyDlg logic;
    QtNotifyDialog dialog(logic);
    const std::array<std::pair<QWidget*, const char*>, 2> windows = {
        std::pair<QWidget*, const char*>{&program.Window(), "norvane::qt::MainWindow"},
        std::pair<QWidget*, const char*>{&dialog, "norvane::qt::QtNotifyDialog"}};
    for (const auto& [window, context] : windows) {
      for (QWidget* control : Captioned(*window)) {
        const QByteArray source = ControlText(*control).toUtf8();
        if (source.isEmpty() || control->parentWidget() != window) continue;   // filled by the core later
        if (control == program.Window().Control(IDC_VERSION_LABEL)) continue;  // "Version :" and the number
        QVERIFY2(!german.translate(context, source.constData()).isEmpty(), source.constData());
      }
    }
    QFile ts(QStringLiteral(NORVANE_GERMAN_TS));
    QVERIFY(ts.open(QIODevice::ReadOnly));
    const QByteArray entries = ts.readAll();
    QVERIFY(!entries.contains("type=\"unfinished\""));
    QVERIFY(!entries.contains("type=\"vanished\""));
    QVERIFY(!entries.contains("type=\"obsolete\""));
  }
};

namespace {

// Its own start: the program's translations are installed, as the program installs them.
int RunLanguageTest(int argc, char** argv) {
  QApplication app(argc, argv);
  InstallTranslations(app);  // as the program does
  LanguageTest test;
  return QTest::qExec(&test, argc, argv);
}

[[maybe_unused]] const bool registeredLanguageTest = norvane::testing::RegisterDesktopSuite("LanguageTest",
                                                                                            RunLanguageTest);

}  // namespace

#include "LanguageTest.moc"

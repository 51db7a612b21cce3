// The window at work over simulated cameras: it grows with the screen and
// the table takes the growth, no column cuts its text short, Ctrl+C copies
// the selected rows, an export holds what norvane-cli's scan prints, the
// filter narrows the rows and a command reaches only the rows it shows, and
// the interface chosen next to START SCAN carries the searches.
#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "CamsimProcess.h"
#include "DesktopSuites.h"
#include "TextSpots.h"
#include "discovery/CameraListReader.h"
#include "qt/DesktopProgram.h"
#include "qt/InterfaceChooser.h"
#include "qt/MainWindowLayout.h"
#include "res/ControlIds.h"

using namespace norvane;
using namespace norvane::qt;

namespace {

// The camera numbers that took `action` ("set-dhcp"), from the simulator's log.
std::set<int> CamerasThatTook(const QString& log, const std::string& action) {
  // A set, because a camera may be logged more than once for the same action. It also iterates in
  // ascending order, which the filter test needs when it joins the numbers into "10 11 12 ".
  std::set<int> cameras;
  // A log that does not exist yet simply gives no lines and so an empty result, which lets a test
  // poll this function until the first command is logged.
  std::ifstream in(log.toStdString());
  for (std::string line; std::getline(in, line);) {
    // Parsing without exceptions turns a line the simulator is still writing into a discarded
    // value. That has to be tested first, since value() throws on anything that is not an object.
    const auto parsed = nlohmann::json::parse(line, nullptr, false);
    if (parsed.is_discarded() || parsed.value("action", "") != action) continue;
    for (int number : parsed["camera_numbers"]) cameras.insert(number);
  }
  return cameras;
}

// Null when the control is not a push button, and the callers use the result unchecked, so pass
// only the ids of push buttons.
QPushButton* Button(MainWindow& window, int id) { return qobject_cast<QPushButton*>(window.Control(id)); }

// Starts a scan and stops it once `cameras` rows are listed.
bool ScanFor(MainWindow& window, int cameras) {
  Button(window, IDC_START_SCAN)->click();
  // The dialog's own table is counted, not the view's model, so a filter does not change the
  // number. The count must match exactly: if more cameras than expected have answered, the wait
  // runs out and the result is false with the scan still on.
  if (!QTest::qWaitFor([&] { return window.Dialog().Table().RowCount() == cameras; }, 10000)) return false;
  Button(window, IDC_START_SCAN)->click();  // STOP
  // The DHCP button becoming enabled is the sign that the scan has stopped and the window takes
  // commands again.
  return QTest::qWaitFor([&] { return window.Control(IDC_DHCP)->isEnabled(); }, 5000);
}

// The cameras of a listing keyed by MAC address and IP address, without the
// run time, which moves on between two scans.
std::map<std::string, ListedCamera> ByCamera(const std::string& text, ListingFormat format) {
  std::map<std::string, ListedCamera> cameras;
  const auto read = ReadCameraList(text, format);
  // An unreadable listing becomes a single "unreadable" entry, so a comparison fails with the
  // reader's message in the data rather than by using a result that is not there.
  if (!read) return {{"unreadable", {{"error", read.GetError().Message()}}}};
  for (ListedCamera camera : *read) {
    camera.erase("run_time_s");
    // The MAC address alone would not do as a key: cloned cameras share it, and one would
    // overwrite the other.
    cameras[camera["mac"] + " " + camera["ip"]] = camera;
  }
  return cameras;
}

std::string ReadFile(const QString& path) {
  QFile file(path);
  // A file that cannot be opened reads as empty text; there is no separate error for the caller.
  return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// Stands in for the desktop's browser: takes the addresses it is asked to open.
class BrowserStandIn : public QObject {
  Q_OBJECT
 public:
  // Kept in the order of arrival, so a test can tell one opening from two.
  QList<QUrl> opened;
 public slots:
  // Must stay a slot taking one QUrl: QDesktopServices finds it by the name "open" through the
  // meta-object.
  void open(const QUrl& url) { opened << url; }
};

}  // namespace

// Each test builds its own window. Where cameras are needed, the simulator is declared before the
// program, so the window is destroyed while the cameras still run. A log folder is declared before
// the simulator for the same reason.
class DailyWorkWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void theWindowOpensWideEnoughAndTheTableTakesTheGrowth() {
    DesktopProgram program;
    MainWindow& window = program.Window();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Every column's classic width does not fit the classic window: it opens
    // as wide as they need, as far as the screen allows.
    const QSize classic = window.minimumSize();
    int columns = 0;
    for (int c = 0; c < window.Table()->model()->columnCount(); ++c) columns += window.Table()->columnWidth(c);
    QVERIFY(columns > window.Table()->width() - 2 * window.Table()->frameWidth() ||
            window.width() == window.screen()->availableGeometry().width());
    const int screenWidth = window.screen()->availableGeometry().width();
    // Together the three checks cover both kinds of screen. If the screen is no wider than the
    // classic window, only the classic width passes; if it is wider, the window must have grown,
    // but not beyond the screen.
    QVERIFY(window.width() >= classic.width());
    QVERIFY(window.width() == classic.width() || window.width() <= screenWidth);
    QVERIFY(screenWidth <= classic.width() || window.width() > classic.width());
    QCOMPARE(window.height(), classic.height());

    auto geo = [&](int id) { return window.Control(id)->geometry(); };
    // Copies taken before the resize; geo() reads the live geometry afterwards.
    const QRect table = geo(IDC_CAMERA_LIST), update = geo(IDC_UPDATE), path = geo(IDC_UPDATE_PATH),
                scan = geo(IDC_START_SCAN), mode = geo(IDC_MODE_LABEL), title = geo(IDC_SCAN_PROGRESS);
    // The two steps differ, so a control that followed the width where it should follow the height
    // would be noticed.
    window.resize(window.width() + 120, window.height() + 200);
    // Layout may follow the resize a little later. Once the table has its new size, the other
    // controls are compared without waiting.
    QTRY_COMPARE(geo(IDC_CAMERA_LIST).size(), table.size() + QSize(120, 200));
    QCOMPARE(geo(IDC_CAMERA_LIST).topLeft(), table.topLeft());
    // The buttons keep their size and move down by 200. The path field also widens by 120, the
    // mode label moves right by 120 as well, and the title above the table only widens.
    QCOMPARE(geo(IDC_UPDATE), update.translated(0, 200));
    QCOMPARE(geo(IDC_UPDATE_PATH), path.translated(0, 200).adjusted(0, 0, 120, 0));
    QCOMPARE(geo(IDC_START_SCAN), scan.translated(0, 200));
    QCOMPARE(geo(IDC_MODE_LABEL), mode.translated(120, 200));
    QCOMPARE(geo(IDC_SCAN_PROGRESS), title.adjusted(0, 0, 120, 0));
    QVERIFY(geo(IDC_INTERFACE_CHOICE).left() > geo(IDC_FACTORY).right());
    QVERIFY(geo(IDC_INTERFACE_CHOICE).top() == geo(IDC_START_SCAN).top());

    window.resize(classic - QSize(100, 100));  // no smaller than the classic window
    QTRY_COMPARE(window.size(), classic);
  }

  void noColumnCutsItsTextShortAndTheOperatorsWidthsStay() {
    testing::CamsimProcess sim({"--cameras", "6", "--duplicate-mac", "2"});
    QCOMPARE(QString::fromStdString(sim.Error()), QString());
    DesktopProgram program;
    MainWindow& window = program.Window();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTableView* table = window.Table();
    // Both are set before the scan, because the columns are fitted when rows arrive: a fit that
    // ignored the operator's choices would undo them here.
    table->horizontalHeader()->resizeSection(COL_USER_ID, 300);  // the operator's width
    table->horizontalHeader()->moveSection(COL_FLAGS, 0);        // and order
    QVERIFY(ScanFor(window, 6));
    QTRY_VERIFY(table->columnWidth(COL_MAC) < 300);  // fitted once the rows came
    // This loop checks the header titles, CutCells the cells below them. The index is the logical
    // column, so moving COL_FLAGS to the front does not disturb it.
    for (int c = 0; c < table->model()->columnCount(); ++c) {
      QVERIFY2(table->horizontalHeader()->sectionSizeHint(c) <= table->columnWidth(c), qPrintable(QString::number(c)));
    }
    QVERIFY2(testing::CutCells(*table).isEmpty(), qPrintable(testing::CutCells(*table).join(QLatin1Char('\n'))));
    QCOMPARE(table->columnWidth(COL_USER_ID), 300);
    QCOMPARE(table->horizontalHeader()->visualIndex(COL_FLAGS), 0);
  }

  void ctrlCCopiesTheSelectedRowsAsTheTableShowsThem() {
    testing::CamsimProcess sim({"--cameras", "4"});
    QCOMPARE(QString::fromStdString(sim.Error()), QString());
    DesktopProgram program;
    MainWindow& window = program.Window();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(ScanFor(window, 4));
    QTableView* table = window.Table();
    // Emptied first, so that text left from earlier cannot be taken for the copy.
    QGuiApplication::clipboard()->clear();
    // Two rows that are not neighbours, so a copy of the whole range between them would fail. The
    // Rows flag widens the one chosen cell to its full row.
    for (int row : {1, 3})
      table->selectionModel()->select(table->model()->index(row, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    table->setFocus();
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);

    QStringList expected;
    // Row -1 stands for the header line, which comes first. Cells are parted by tabs, and every
    // line ends in a newline, the last one too.
    for (int row : {-1, 1, 3}) {
      QStringList cells;
      for (int c = 0; c < table->model()->columnCount(); ++c) {
        cells << (row < 0 ? table->model()->headerData(c, Qt::Horizontal).toString()
                          : table->model()->index(row, c).data().toString());
      }
      expected << cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    QCOMPARE(QGuiApplication::clipboard()->text(), expected.join(QString()));
  }

  void theWebViewerOpensTheCamerasPageOrSaysWhyItCannot() {
    testing::CamsimProcess sim({"--cameras", "1", "--http-port", "8080"});
    QCOMPARE(QString::fromStdString(sim.Error()), QString());
    DesktopProgram program;
    MainWindow& window = program.Window();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(ScanFor(window, 1));
    window.Table()->selectRow(0);
    const QUrl page(QStringLiteral("http://127.10.0.1:8080"));

    BrowserStandIn browser;
    // The handler holds for the whole process. It is removed right after the click, before any
    // check that could leave the test early, and the second half needs it gone to reach the
    // platform's own way of opening pages.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "open");
    Button(window, IDC_WEB_VIEWER)->click();
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QCOMPARE(browser.opened, QList<QUrl>{page});
    QVERIFY(!QString::fromStdString(window.GetControlText(IDC_STATUS_LINE)).contains(QStringLiteral("browser")));

    // No browser at all: the test platform has none, and on a desktop nothing
    // could be started without one on the PATH or in $BROWSER.
    const QByteArray path = qgetenv("PATH");
    const QByteArray chosen = qgetenv("BROWSER");
    QTemporaryDir empty;
    // An empty folder as the PATH leaves no program to be found. Both variables are put back
    // straight after the click, since a failing check returns from the test at once and would
    // leave them changed for later ones.
    qputenv("PATH", empty.path().toUtf8());
    qunsetenv("BROWSER");
    Button(window, IDC_WEB_VIEWER)->click();
    qputenv("PATH", path);
    // qgetenv gives an empty value for a variable that is not set, so one that was unset stays
    // unset.
    if (!chosen.isEmpty()) qputenv("BROWSER", chosen);
    const QString told = QString::fromStdString(window.GetControlText(IDC_STATUS_LINE));
    QVERIFY2(told.startsWith(QStringLiteral("No web browser could be started for ") + page.toString()),
             qPrintable(told));
    QCOMPARE(window.Control(IDC_STATUS_LINE)->toolTip(), told);
  }

  void eachExportKindSuggestsANameOfItsOwn() {
    // An hour and minute of one digit each show the zero padding: five past nine becomes 0905. The
    // CSV and JSON names do not use the time.
    const QDateTime at(QDate(2026, 12, 18), QTime(9, 5));
    QCOMPARE(MainWindow::SuggestedExportName(ExportFormat::Csv, at), QStringLiteral("cameras.csv"));
    QCOMPARE(MainWindow::SuggestedExportName(ExportFormat::Json, at), QStringLiteral("cameras.json"));
    QCOMPARE(MainWindow::SuggestedExportName(ExportFormat::RolloutReport, at),
             QStringLiteral("rollout-20261218-0905.json"));
  }

  void theFileChooserNamesEachKindOnceWithItsPattern_data() {
    // The input alternates title and pattern, parted by bars. In the result each pattern appears
    // once, in brackets after its title, and the kinds are joined by ";;", the form Qt's file
    // dialog takes.
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("shown");
    QTest::newRow("firmware") << "System Files(*.bin)|*.bin"
                              << "System Files (*.bin)";
    QTest::newRow("two kinds") << "Addressing plans(*.csv)|*.csv|All files(*)|*"
                               << "Addressing plans (*.csv);;All files (*)";
    QTest::newRow("a title without a pattern of its own") << "Images|*.bin *.img"
                                                          << "Images (*.bin *.img)";
  }
  void theFileChooserNamesEachKindOnceWithItsPattern() {
    QFETCH(QString, filter);
    QFETCH(QString, shown);
    QCOMPARE(MainWindow::OpenFileFilters(filter.toStdString()), shown);
  }

  void anExportHoldsWhatTheCommandLineScanPrintsFieldForField() {
    // A clone pair (cameras 1 and 2) and a camera in another subnet.
    testing::CamsimProcess sim({"--cameras", "5", "--duplicate-mac", "2", "--other-subnet", "4"});
    QCOMPARE(QString::fromStdString(sim.Error()), QString());
    QTemporaryDir folder;
    DesktopProgram program;
    MainWindow& window = program.Window();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(ScanFor(window, 5));

    for (const auto& [format, name] : {std::pair{ListingFormat::Csv, "csv"}, std::pair{ListingFormat::Json, "json"}}) {
      const QString path = folder.path() + QStringLiteral("/cameras.") + QLatin1String(name);
      const ExportChoice choice{path.toStdString(),
                                format == ListingFormat::Json ? ExportFormat::Json : ExportFormat::Csv, false};
      // Empty until the export reports back, which tells "not finished" from "finished with an
      // error".
      std::optional<Status> saved;
      window.Dialog().ExportRows(choice, [&](const Status& status) { saved = status; });
      QTRY_VERIFY_WITH_TIMEOUT(saved.has_value(), 10000);
      // GetError is asked only of a failed status, as the message may be evaluated even when the
      // check holds.
      QVERIFY2(saved->Ok(), saved->Ok() ? "" : saved->GetError().Message().c_str());
      QProcess cli;
      cli.start(QStringLiteral(NORVANE_CLI_PATH),
                {QStringLiteral("scan"), QStringLiteral("--seconds"), QStringLiteral("1"), QStringLiteral("--format"),
                 QLatin1String(name)});
      QVERIFY(cli.waitForFinished(30000));
      QCOMPARE(cli.exitCode(), 0);
      const auto exported = ByCamera(ReadFile(path), format);
      const auto printed = ByCamera(cli.readAllStandardOutput().toStdString(), format);
      // Checked before the comparison: two listings that both failed to read with the same message
      // would be equal, but would hold one entry, not five.
      QCOMPARE(exported.size(), std::size_t{5});
      QVERIFY2(exported == printed, name);
      // Both cameras of the clone pair carry the duplicate flag, hence 2; the single camera in the
      // other subnet gives 1. The flags are searched as text because one camera may have several.
      int clones = 0, elsewhere = 0;
      for (const auto& [key, camera] : exported) {
        clones += camera.at("flags").find("duplicate MAC") != std::string::npos;
        elsewhere += camera.at("flags").find("subnet mismatch") != std::string::npos;
        QVERIFY(!camera.at("seen_via").empty());
      }
      QCOMPARE(clones, 2);
      QCOMPARE(elsewhere, 1);
    }

    // The FW Ver. cell shows the leading number; its tip the firmware text the
    // export and the command line's scan carry as "firmware".
    std::multiset<std::string> tips, texts;
    QTableView* table = window.Table();
    // Gathered as multisets: cameras may share a firmware text, so repeats must count, while the
    // order of the table and of the file need not agree.
    for (int r = 0; r < table->model()->rowCount(); ++r) {
      tips.insert(table->model()->index(r, COL_FW_VERSION).data(Qt::ToolTipRole).toString().toStdString());
    }
    // Written by the second pass of the loop above.
    const std::string json = folder.path().toStdString() + "/cameras.json";
    for (const auto& [key, camera] : ByCamera(ReadFile(QString::fromStdString(json)), ListingFormat::Json)) {
      texts.insert(camera.at("firmware"));
    }
    QCOMPARE(tips.size(), std::size_t{5});
    QVERIFY(tips == texts);
    QVERIFY(tips.count("4352.0") == 1);
  }

  void theFilterNarrowsTheRowsAndACommandReachesOnlyThoseShown() {
    QTemporaryDir folder;
    const QString log = folder.path() + QStringLiteral("/cameras.jsonl");
    testing::CamsimProcess sim({"--cameras", "12", "--log", log.toStdString()});
    QCOMPARE(QString::fromStdString(sim.Error()), QString());
    DesktopProgram program;
    MainWindow& window = program.Window();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(ScanFor(window, 12));
    QTableView* table = window.Table();
    table->selectAll();  // a selection made before filtering does not reach hidden rows

    QVERIFY(!window.FilterField()->isVisible());
    QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(window.FilterField()->isVisible());
    QVERIFY(window.FilterField()->hasFocus());
    QTest::keyClicks(window.FilterField(), QStringLiteral("CAMERA-001"));  // the user ids of 10, 11 and 12
    QCOMPARE(table->model()->rowCount(), 3);
    QCOMPARE(window.FilterCount()->text(), QStringLiteral("3 of 12 shown"));
    // The selection covered all 12 rows; hiding 9 of them must take those out of it.
    QCOMPARE(window.Dialog().Table().SelectedCount(), 3);

    table->selectAll();
    // Queued before the click, because the click opens a modal dialog and does not return until it
    // is answered. The timer fires inside the dialog's own event loop.
    QTimer::singleShot(0, [] {
      // The DHCP choice: "Apply".
      if (QWidget* dialog = QApplication::activeModalWidget()) {
        if (auto* apply = dialog->findChild<QPushButton*>(QStringLiteral("1"))) apply->click();
      }
    });
    Button(window, IDC_DHCP)->click();
    QTRY_VERIFY_WITH_TIMEOUT(!CamerasThatTook(log, "set-dhcp").empty(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(window.Dialog().IsScanning(), 5000);  // the burst has ended
    // Read again after the burst has ended. The set that ended the first wait could have held only
    // the first cameras reached, and would have missed a command sent later to a hidden one.
    const std::set<int> commanded = CamerasThatTook(log, "set-dhcp");
    QString reached;
    for (int camera : commanded) reached += QString::number(camera) + QLatin1Char(' ');
    QCOMPARE(reached, QStringLiteral("10 11 12 "));

    QTest::keyClick(window.FilterField(), Qt::Key_Escape);
    QVERIFY(!window.FilterField()->isVisible());
    QVERIFY(window.isVisible());  // Escape cleared the filter, it did not close the window
    // The scan after the burst may still be changing the list, so the view is compared with the
    // dialog's current row count, not with 12.
    QCOMPARE(table->model()->rowCount(), window.Dialog().Table().RowCount());
  }

  void theChosenInterfaceCarriesTheSearchesAndTheStatusLineSaysSo() {
    testing::CamsimProcess sim({"--cameras", "2"});
    QCOMPARE(QString::fromStdString(sim.Error()), QString());
    DesktopProgram program;
    MainWindow& window = program.Window();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    InterfaceChooser* chooser = window.Interfaces();
    QVERIFY(chooser->count() >= 2);
    QCOMPARE(chooser->itemText(0), QStringLiteral("All interfaces"));
    const int loopback = chooser->findText(QStringLiteral("lo 127.0.0.1"));
    // Above 0 rules out both "not found", which is -1, and the entry for all interfaces.
    QVERIFY(loopback > 0);
    QVERIFY(!program.Transport().Settings().onlyInterface);

    // The choice is made by keyboard, one entry at a time, so the chooser has to act on a change
    // the operator makes, not on a call from the test.
    chooser->setFocus();
    while (chooser->currentIndex() < loopback) QTest::keyClick(chooser, Qt::Key_Down);
    QCOMPARE(program.Transport().Settings().onlyInterface, std::optional<Ipv4Octets>(Ipv4Octets{127, 0, 0, 1}));
    auto status = [&] { return qobject_cast<QLabel*>(window.Control(IDC_STATUS_LINE))->text(); };
    QTRY_VERIFY(status().contains(QStringLiteral("lo 127.0.0.1")));
    QVERIFY(ScanFor(window, 2));

    // An address that is gone (a plugged-out adapter) falls back to every interface.
    chooser->listInterfaces = [] { return std::optional<std::vector<LocalInterface>>(std::vector<LocalInterface>{}); };
    // The replaced function reports success with an empty list, so only "All interfaces" remains
    // and the address chosen before must be dropped from the transport's settings too.
    chooser->Refresh();
    QCOMPARE(chooser->count(), 1);
    QVERIFY(!program.Transport().Settings().onlyInterface);
  }
};

NORVANE_DESKTOP_SUITE(DailyWorkWindowTest)
#include "DailyWorkWindowTest.moc"

// The window's memory of the scans before, over simulated cameras: after a
// second whole scan, a camera added and one moved to another address are
// new, a stopped camera and the moved camera's old address are gone (greyed,
// never selected for a command, hidden by "Hide gone cameras"), a camera
// with another firmware text has its firmware cell marked with the old one, and the
// status line counts them. No text of a row is cut short, in any of these
// looks. When no camera answers, why is told in a place of its own, never
// over the gone rows. A file that cannot be used is told and left alone.
#include <QCheckBox>
#include <QFile>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <optional>

#include "CamsimProcess.h"
#include "DesktopSuites.h"
#include "TextSpots.h"
#include "inventory/Inventory.h"
#include "qt/DesktopProgram.h"
#include "res/ControlIds.h"

using namespace norvane;
using namespace norvane::qt;

namespace {

QString Cell(const QAbstractItemModel& model, int row, int column, int role = Qt::DisplayRole) {
  return model.index(row, column).data(role).toString();
}

// The shown row of the camera with this MAC address at this address, or -1.
int RowOf(const QAbstractItemModel& model, const QString& mac, const QString& ip) {
  for (int row = 0; row < model.rowCount(); ++row) {
    if (Cell(model, row, COL_MAC) == mac && Cell(model, row, COL_IP) == ip) return row;
  }
  return -1;
}

// The status line whole, as the core gave it (the label may cut it to its width).
QString StatusText(MainWindow& window) { return QString::fromStdString(window.GetControlText(IDC_STATUS_LINE)); }

// Runs a whole scan (never stopped early) and waits until the inventory's
// marks are shown: the status line names `counts`. A scan is whole by its
// number of searches, so its searches come quicker than an operator's: 60 ms
// apart, then 300 ms for the last answers, some 3.5 s instead of 16.
bool WholeScan(MainWindow& window, const QString& counts) {
  window.Dialog().Scan().SetPeriods({std::chrono::milliseconds(60), std::chrono::milliseconds(300)});
  auto* scan = qobject_cast<QPushButton*>(window.Control(IDC_START_SCAN));
  scan->click();
  if (!QTest::qWaitFor([&] { return window.Dialog().IsScanning(); }, 5000)) return false;
  return QTest::qWaitFor([&] { return !window.Dialog().IsScanning() && StatusText(window).contains(counts); }, 40000);
}

// Every shown row's MAC and IP address, for a failure's message.
QString Rows(const QAbstractItemModel& model) {
  QStringList rows;
  for (int row = 0; row < model.rowCount(); ++row) rows << Cell(model, row, COL_MAC) + " " + Cell(model, row, COL_IP);
  return rows.join(QStringLiteral(", "));
}

std::unique_ptr<testing::CamsimProcess> Fleet(const std::vector<std::string>& args) {
  auto sim = std::make_unique<testing::CamsimProcess>(args);
  return sim->Error().empty() ? std::move(sim) : nullptr;
}

}  // namespace

class InventoryMarksWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void aSecondScanMarksWhatChanged() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const std::string path = folder.filePath(QStringLiteral("inventory.sqlite")).toStdString();
    auto program = std::make_unique<DesktopProgram>(path);
    MainWindow& window = program->Window();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QAbstractItemModel& shown = *window.Table()->model();

    // Two cameras that stay as they are, one that will stop, one that will
    // move, and one whose firmware text will change. The simulator gives a
    // camera the firmware text of its place in its fleet: started again as the
    // second camera of a fleet, the same camera reports another one.
    auto staying = Fleet({"--cameras", "2"});
    auto stopping = Fleet({"--cameras", "1", "--first-address", "127.11.0.1", "--first-mac", "02:4E:56:01:00:01"});
    auto moving = Fleet({"--cameras", "1", "--first-address", "127.12.0.1", "--first-mac", "02:4E:56:02:00:01"});
    auto changing = Fleet({"--cameras", "1", "--first-address", "127.13.0.2", "--first-mac", "02:4E:56:03:00:02"});
    QVERIFY(staying && stopping && moving && changing);
    QVERIFY2(WholeScan(window, QStringLiteral("5 new")), qPrintable(StatusText(window)));
    QCOMPARE(shown.rowCount(), 5);
    // Every row is new, so bold: its texts are never cut short.
    QTRY_VERIFY2(testing::CutCells(*window.Table()).isEmpty(),
                 qPrintable(testing::CutCells(*window.Table()).join(QLatin1Char('\n'))));
    const int changed = RowOf(shown, QStringLiteral("02:4E:56:03:00:02"), QStringLiteral("127.13.0.2"));
    QVERIFY(changed >= 0);
    const QString oldFirmware = Cell(shown, changed, COL_FW_VERSION, Qt::ToolTipRole);

    // One camera stops, one answers from another address, and the changing
    // one comes back with a new camera before it.
    stopping.reset();
    moving.reset();
    changing.reset();
    moving = Fleet({"--cameras", "1", "--first-address", "127.12.0.9", "--first-mac", "02:4E:56:02:00:01"});
    changing = Fleet({"--cameras", "2", "--first-address", "127.13.0.1", "--first-mac", "02:4E:56:03:00:01"});
    QVERIFY(moving && changing);
    QVERIFY2(WholeScan(window, QStringLiteral("2 new, 2 gone, 1 changed")),
             qPrintable(StatusText(window) + " / " + Rows(shown)));
    QVERIFY(window.Dialog().LastScan().diagnosis.Empty());

    enum class Mark { kNone, kNew, kChanged, kGone };
    struct Expected {
      const char* mac;
      const char* ip;
      Mark mark;
    };
    const Expected expected[] = {
        {"02:4E:56:00:00:01", "127.10.0.1", Mark::kNone},    {"02:4E:56:00:00:02", "127.10.0.2", Mark::kNone},
        {"02:4E:56:03:00:02", "127.13.0.2", Mark::kChanged}, {"02:4E:56:03:00:01", "127.13.0.1", Mark::kNew},
        {"02:4E:56:02:00:01", "127.12.0.9", Mark::kNew},     {"02:4E:56:01:00:01", "127.11.0.1", Mark::kGone},
        {"02:4E:56:02:00:01", "127.12.0.1", Mark::kGone},
    };
    QCOMPARE(shown.rowCount(), int(std::size(expected)));
    // Neither the new rows in bold nor the gone ones in italic are cut short.
    QTRY_VERIFY2(testing::CutCells(*window.Table()).isEmpty(),
                 qPrintable(testing::CutCells(*window.Table()).join(QLatin1Char('\n'))));
    for (const Expected& camera : expected) {
      const QString name = QStringLiteral("%1 at %2").arg(camera.mac, camera.ip);
      const int row = RowOf(shown, QString::fromLatin1(camera.mac), QString::fromLatin1(camera.ip));
      QVERIFY2(row >= 0, qPrintable(name));
      const bool bold = shown.index(row, COL_MAC).data(Qt::FontRole).value<QFont>().bold();
      const bool changedCell = shown.index(row, COL_FW_VERSION).data(Qt::BackgroundRole).isValid();
      const bool selectable = shown.flags(shown.index(row, COL_MAC)).testFlag(Qt::ItemIsSelectable);
      QVERIFY2(bold == (camera.mark == Mark::kNew), qPrintable(name));
      QVERIFY2(changedCell == (camera.mark == Mark::kChanged), qPrintable(name));
      QVERIFY2(selectable == (camera.mark != Mark::kGone), qPrintable(name));
      switch (camera.mark) {
        case Mark::kNone: QVERIFY2(Cell(shown, row, COL_MAC, Qt::ToolTipRole).isEmpty(), qPrintable(name)); break;
        case Mark::kNew:
          QCOMPARE(Cell(shown, row, COL_MAC, Qt::ToolTipRole), QStringLiteral("New: never seen before"));
          break;
        case Mark::kChanged:
          QCOMPARE(Cell(shown, row, COL_FW_VERSION, Qt::ToolTipRole), QStringLiteral("Was: ") + oldFirmware);
          QVERIFY(Cell(shown, row, COL_IP, Qt::ToolTipRole).isEmpty());  // only the changed field
          break;
        case Mark::kGone:
          QCOMPARE(Cell(shown, row, COL_NUMBER), QStringLiteral("gone"));
          QVERIFY2(Cell(shown, row, COL_LAST_COMMAND).startsWith(QStringLiteral("last seen 20")), qPrintable(name));
          QVERIFY2(Cell(shown, row, COL_MAC, Qt::ToolTipRole).startsWith(QStringLiteral("Gone: not seen since ")),
                   qPrintable(name));
          break;
      }
    }

    // Select all: the commands' selection holds the five cameras that answered, never a gone one.
    window.Table()->selectAll();
    QCOMPARE(window.Dialog().Table().SelectedCount(), 5);
    const QString addresses = QString::fromStdString(window.Dialog().SelectedAddressesText());
    QVERIFY2(!addresses.contains(QStringLiteral("127.11.0.1")) && !addresses.contains(QStringLiteral("127.12.0.1")),
             qPrintable(addresses));

    // "Hide gone cameras", beside the filter (Ctrl+F), hides the gone rows and brings them back.
    QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(window.HideGoneOption()->isVisible());
    window.HideGoneOption()->setChecked(true);
    QCOMPARE(shown.rowCount(), 5);
    QCOMPARE(RowOf(shown, QStringLiteral("02:4E:56:01:00:01"), QStringLiteral("127.11.0.1")), -1);
    window.HideGoneOption()->setChecked(false);
    QCOMPARE(shown.rowCount(), 7);

    // The next scan starts without the old marks; stopped early, with the
    // two staying cameras silent, it is not written.
    staying.reset();
    qobject_cast<QPushButton*>(window.Control(IDC_START_SCAN))->click();
    QTRY_VERIFY_WITH_TIMEOUT(window.Dialog().IsScanning(), 5000);
    QVERIFY(window.Dialog().InventoryMarks().Empty());
    QTRY_VERIFY_WITH_TIMEOUT(!StatusText(window).contains(QStringLiteral("gone")), 5000);
    for (int row = 0; row < shown.rowCount(); ++row) QVERIFY(Cell(shown, row, COL_NUMBER) != QStringLiteral("gone"));
    window.Dialog().StopScan();
    QTRY_VERIFY_WITH_TIMEOUT(!window.Dialog().IsScanning(), 5000);
    program.reset();  // joins the inventory's thread: every write has ended
    Result<Inventory> inventory = Inventory::Open(path);
    QVERIFY(inventory);
    const Result<std::vector<InventoryCamera>> latestScan = inventory->LatestScan();
    QVERIFY(latestScan);
    QStringList latest;
    for (const InventoryCamera& camera : *latestScan)
      latest << QString::fromStdString(camera.mac + " " + camera.source);
    QCOMPARE(latest.size(), 5);
    QVERIFY2(latest.contains(QStringLiteral("02:4E:56:00:00:01 127.10.0.1")), qPrintable(latest.join(", ")));
  }

  void whyNoCameraAnsweredHasItsOwnPlaceBesideTheGoneRows() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    DesktopProgram program(folder.filePath(QStringLiteral("inventory.sqlite")).toStdString());
    MainWindow& window = program.Window();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto fleet = Fleet({"--cameras", "12"});
    QVERIFY(fleet);
    QVERIFY2(WholeScan(window, QStringLiteral("12 new")), qPrintable(StatusText(window)));
    fleet.reset();  // nobody answers the next scan: twelve gone rows fill the table
    QVERIFY2(WholeScan(window, QStringLiteral("12 gone")), qPrintable(StatusText(window)));
    QTableView& table = *window.Table();
    QCOMPARE(table.model()->rowCount(), 12);

    auto* note = window.findChild<QLabel*>(QStringLiteral("emptyTableNote"));
    QVERIFY(note != nullptr);
    QTRY_VERIFY(note->isVisible());
    QVERIFY(note->text().startsWith(QStringLiteral("No camera answered")));
    const QRect noteArea(note->mapTo(&window, QPoint()), note->size());
    // Its whole text shows, and neither a row in view nor a column title lies under it.
    QVERIFY(note->heightForWidth(note->width()) <= note->height());
    const QRect header(table.horizontalHeader()->mapTo(&window, QPoint()), table.horizontalHeader()->size());
    QVERIFY(!noteArea.intersects(header));
    const QRect viewport(table.viewport()->mapTo(&window, QPoint()), table.viewport()->size());
    for (int row = 0; row < table.model()->rowCount(); ++row) {
      const QRect cell = table.visualRect(table.model()->index(row, COL_MAC));
      const QRect shown = QRect(table.viewport()->mapTo(&window, cell.topLeft()), cell.size()) & viewport;
      QVERIFY2(shown.isEmpty() || !noteArea.intersects(shown), qPrintable(QString::number(row)));
    }
    QVERIFY(table.rowAt(0) == 0);  // the first row is in view, not pushed out by the note

    // A scan that lists a camera again takes the note away, and the table its room back.
    const QRect withNote = table.geometry();
    fleet = Fleet({"--cameras", "1"});
    QVERIFY(fleet);
    QVERIFY2(WholeScan(window, QStringLiteral("1 camera listed")), qPrintable(StatusText(window)));
    QTRY_VERIFY(!note->isVisible());
    QVERIFY(table.geometry().contains(withNote));
    QVERIFY(table.geometry().height() > withNote.height());
  }

  void aFileThatCannotBeUsedIsToldAndLeftAlone() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("inventory.sqlite"));
    const QByteArray junk = "not an inventory at all\n";
    {
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(junk);
    }
    auto fleet = Fleet({"--cameras", "2"});
    QVERIFY(fleet);
    DesktopProgram program(path.toStdString());
    MainWindow& window = program.Window();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QString told = QStringLiteral("The inventory ") + path + QStringLiteral(" cannot be used");
    QTRY_VERIFY_WITH_TIMEOUT(QString::fromStdString(window.Dialog().InventoryStatus()).startsWith(told), 10000);
    // The window goes on without marks.
    QVERIFY(WholeScan(window, QStringLiteral("cannot be used")));
    QCOMPARE(window.Table()->model()->rowCount(), 2);
    QVERIFY(window.Dialog().InventoryMarks().Empty());
    QVERIFY(!window.Table()->model()->index(0, COL_MAC).data(Qt::FontRole).value<QFont>().bold());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), junk);
  }
};

NORVANE_DESKTOP_SUITE(InventoryMarksWindowTest)
#include "InventoryMarksWindowTest.moc"

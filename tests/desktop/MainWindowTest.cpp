// The desktop window, driven as an operator would, offscreen.
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include "CameraRecords.h"
#include "CamsimProcess.h"
#include "CloseScenarios.h"
#include "DesktopSuites.h"
#include "NorvaneVersion.h"
#include "qt/DesktopProgram.h"
#include "qt/MainWindowLayout.h"
#include "res/ControlIds.h"

using namespace norvane;
using namespace norvane::qt;

// Each case builds a DesktopProgram of its own, drives its window with simulated clicks and keys
// or through window.Dialog(), and reads the outcome back from the widgets and from the core's own
// table. No state passes from one case to the next. Cases that scan start a CamsimProcess first
// and check its error text, so a simulator that did not start is reported as such and not as an
// empty table. Whatever the program does later is awaited with the QTRY macros, which keep the
// event loop running; a plain QCOMPARE or QVERIFY after an action means the result must be there
// when the call returns.
class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  // Knows buttons and labels only. For another kind of widget, or for null, both casts fail and
  // the text is empty, so a missing control shows up as a failed comparison and not as a crash.
  static QString Text(QWidget* w) {
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    return {};
  }
  // Reads through the view's model, so the row is the place in the shown order. After a sort the
  // same row number may belong to another camera.
  static QString Cell(QTableView* table, int row, int column) {
    return table->model()->index(row, column).data().toString();
  }
  // The title as shown, including the "+ " the sorted column gets in front of it.
  static QString Title(QTableView* table, int column) {
    return table->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
  }

 private slots:
  void controlsTitlesAndInitialStates() {
    DesktopProgram program;
    MainWindow& window = program.Window();
    QCOMPARE(window.windowTitle(), QStringLiteral("Norvane v1.0"));
    QVERIFY(!window.windowIcon().isNull());
    for (const ControlSpec& spec : MainWindowControls()) {
      // Negative ids are not looked up, so these specs go unchecked here.
      if (spec.id < 0) continue;
      QWidget* control = window.Control(spec.id);
      QVERIFY2(control != nullptr, qPrintable(QString::number(spec.id)));
      // The scan button is left out of the comparison with the spec's text; its caption is checked
      // against a literal below.
      if (spec.kind == ControlKind::Button && spec.id != IDC_START_SCAN) {
        QCOMPARE(Text(control), QString::fromLatin1(spec.text));
      }
    }
    QCOMPARE(Text(window.Control(IDC_START_SCAN)), QStringLiteral("START SCAN"));
    // The two literals are joined at compile time, so NORVANE_VERSION_TEXT has to be a string
    // literal itself.
    QCOMPARE(Text(window.Control(IDC_VERSION_LABEL)), QStringLiteral("Version :" NORVANE_VERSION_TEXT));
    QCOMPARE(Text(window.Control(IDC_MODE_LABEL)), QStringLiteral("NORMAL MODE"));
    // isHidden() and not !isVisible(): this window is never shown, so no child is visible yet,
    // while isHidden() is true only for a control that was hidden on purpose.
    QVERIFY(window.Control(IDC_MAC)->isHidden());
    QVERIFY(window.Control(IDC_NTSC_PAL)->isHidden());
    // No camera is listed yet, so no command, menu key or zoom button may be usable.
    for (int id : kCommandButtonGroup) QVERIFY2(!window.Control(id)->isEnabled(), qPrintable(QString::number(id)));
    for (int id : kMenuKeys) QVERIFY(!window.Control(id)->isEnabled());
    for (int id : {IDC_ZOOM_IN, IDC_ZOOM_IN_STEP, IDC_ZOOM_OUT, IDC_ZOOM_OUT_STEP, IDC_ZOOM_STOP}) {
      QVERIFY(!window.Control(id)->isEnabled());
    }
    auto* progress = qobject_cast<QProgressBar*>(window.Control(IDC_SCAN_PROGRESS));
    QCOMPARE(progress->maximum(), 50);
    QCOMPARE(progress->value(), 0);

    QTableView* table = window.Table();
    const QStringList titles = {"No.", "FW Ver.", "MAC Address", "IP Address", "Gateway", "Net Mask", "DNS1", "DNS2",
                                "HTTP(P)", "RTSP(P)", "Run Time", "UPDATE", "AUTO", "DHCP", "User ID",
                                // after the classic columns: where each camera was seen, its health, and
                                // what became of the last command to it
                                "Seen via", "Flags", "Last command"};
    // One width for each title, in the same order. The loop below runs over the titles and indexes
    // this array with the same number, so a new column needs an entry in both.
    const int widths[] = {35, 55, 120, 100, 95, 95, 85, 85, 55, 55, 125, 60, 60, 60, 60, 130, 110, 95};
    QCOMPARE(table->model()->columnCount(), titles.size());
    for (int c = 0; c < titles.size(); ++c) {
      QCOMPARE(Title(table, c), titles[c]);
      QCOMPARE(table->columnWidth(c), widths[c]);
    }
    QCOMPARE(table->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(table->selectionMode(), QAbstractItemView::ExtendedSelection);
    QVERIFY(table->showGrid());
    // The view must not sort by itself: a click on a title goes to the core, which sorts its own
    // rows and marks the title.
    QVERIFY(!table->isSortingEnabled());
  }

  void controlsSitWhereTheTemplatePutsThem() {
    DesktopProgram program;
    MainWindow& window = program.Window();
    // Relative placement, whatever the font: the table above the path field,
    // the path field right of UPDATE, the command rows in order, labels at the bottom.
    auto geo = [&](int id) { return window.Control(id)->geometry(); };
    // bottom() and right() are the last pixel inside a rectangle, so a strict comparison means
    // that the two controls share no pixel row or column. The window is not shown in this case;
    // the places must be set once it is built.
    QVERIFY(geo(IDC_CAMERA_LIST).bottom() < geo(IDC_UPDATE_PATH).top());
    QVERIFY(geo(IDC_UPDATE).right() < geo(IDC_UPDATE_PATH).left());
    QCOMPARE(geo(IDC_START_SCAN).top(), geo(IDC_IP_CHANGE).top());
    QVERIFY(geo(IDC_START_SCAN).bottom() < geo(IDC_DHCP).top());
    QVERIFY(geo(IDC_IP_CHANGE).right() < geo(IDC_REBOOT).left());
    QVERIFY(geo(IDC_KEY_LEFT).right() < geo(IDC_KEY_RIGHT).left());
    QVERIFY(geo(IDC_VERSION_LABEL).top() > geo(IDC_KEY_UP).bottom());
    QVERIFY(geo(IDC_MODE_LABEL).right() <= window.width());
    QVERIFY(geo(IDC_CAMERA_LIST).right() <= window.width());
  }

  void returnAndEscapeLeaveTheWindowOpen() {
    DesktopProgram program;
    MainWindow& window = program.Window();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The scan button has the focus so that a Return which pressed it would start a scan, which
    // the check after the loop would see.
    window.Control(IDC_START_SCAN)->setFocus();
    for (int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
      QVERIFY(window.isVisible());
    }
    QVERIFY2(!window.Dialog().IsScanning(), "Return does not press the focused button");
    // Escape once more, this time from a text field, which gets the key before the window does.
    window.Control(IDC_UPDATE_PATH)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(window.isVisible());
  }

  void adminChordShowsTheMacButton() {
    DesktopProgram program;
    MainWindow& window = program.Window();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The chord is a toggle: the first one enters admin mode, the same keys again leave it. The
    // window is shown first because isVisible() also needs a visible parent.
    QTest::keyClick(&window, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(window.Control(IDC_MAC)->isVisible());
    QCOMPARE(Text(window.Control(IDC_MODE_LABEL)), QStringLiteral("ADMIN MODE"));
    QTest::keyClick(&window, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(window.Control(IDC_MAC)->isHidden());
    QCOMPARE(Text(window.Control(IDC_MODE_LABEL)), QStringLiteral("NORMAL MODE"));
  }

  void headerClickSortsThroughTheCoreAndKeepsTheSelection() {
    DesktopProgram program;
    MainWindow& window = program.Window();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (std::uint8_t n : std::initializer_list<std::uint8_t>{10, 9, 30}) {
      window.Dialog().AddCameraRow(testing::MakeReply(n));
    }
    QTableView* table = window.Table();
    QCOMPARE(table->model()->rowCount(), 3);
    table->selectionModel()->select(table->model()->index(0, 0),  // 10.0.0.10
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // A selection made in the view must reach the core's row too.
    QVERIFY(window.Dialog().Table().Row(0).selected);

    QHeaderView* header = table->horizontalHeader();
    // Clicks 5 pixels inside the IP title. The columns before it are 35 + 55 + 120 = 210 pixels
    // wide, so in an unscrolled table that is x = 215.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(COL_IP) + 5, header->height() / 2));
    QCOMPARE(Title(table, COL_IP), QStringLiteral("+ IP Address"));
    QCOMPARE(Cell(table, 0, COL_IP), QStringLiteral("10.0.0.9"));
    QCOMPARE(Cell(table, 1, COL_IP), QStringLiteral("10.0.0.10"));
    QCOMPARE(Cell(table, 2, COL_IP), QStringLiteral("10.0.0.30"));
    const QModelIndexList selected = table->selectionModel()->selectedRows();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected[0].row(), 1);  // the selection moved with its camera
  }

  void aSortKeepsASelectionOfSeveralRowsRowForRow() {
    DesktopProgram program;
    MainWindow& window = program.Window();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (std::uint8_t n : std::initializer_list<std::uint8_t>{5, 1, 4, 2, 3}) {
      window.Dialog().AddCameraRow(testing::MakeReply(n));
    }
    QTableView* table = window.Table();
    QItemSelection chosen;  // 10.0.0.5, 10.0.0.1, 10.0.0.2 and 10.0.0.3
    // Each row is put in as a range of one cell; the Rows flag below widens it to the whole row.
    for (int row : {0, 1, 3, 4}) chosen.select(table->model()->index(row, 0), table->model()->index(row, 0));
    table->selectionModel()->select(chosen, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    window.Dialog().OnColumnClick(COL_IP);  // 1, 2, 3, 4, 5: the selection runs 0 to 2, then 4
    QList<int> selectedRows;
    for (const QModelIndex& index : table->selectionModel()->selectedRows()) selectedRows << index.row();
    std::sort(selectedRows.begin(), selectedRows.end());
    QCOMPARE(selectedRows, (QList<int>{0, 1, 2, 4}));
    for (int row = 0; row < 5; ++row) {
      // Every cell of a selected row is selected, and only of those.
      QCOMPARE(table->selectionModel()->isSelected(table->model()->index(row, kColumnCount - 1)),
               selectedRows.contains(row));
      // The core's flags must agree with the view, row for row.
      QCOMPARE(window.Dialog().Table().Row(row).selected, selectedRows.contains(row));
    }
  }

  void scanListsTheSimulatedCameras() {
    // Declared before the program, so it is destroyed after it: the cameras are there as long as
    // the window is.
    testing::CamsimProcess sim({"--cameras", "5"});
    QCOMPARE(QString::fromStdString(sim.Error()), QString());
    DesktopProgram program;
    MainWindow& window = program.Window();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(window.Control(IDC_START_SCAN), Qt::LeftButton);
    QCOMPARE(Text(window.Control(IDC_START_SCAN)), QStringLiteral("STOP"));
    // The titles are disabled during a scan, so no click can sort the rows while cameras are still
    // being added.
    QVERIFY(!window.Table()->horizontalHeader()->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(window.Table()->model()->rowCount(), 5, 10000);

    QTableView* table = window.Table();
    QStringList macs;
    for (int row = 0; row < 5; ++row) macs << Cell(table, row, COL_MAC);
    // Sorted, because the cameras may answer in any order. For the same reason the third camera's
    // row is searched for below.
    macs.sort();
    QCOMPARE(macs.first(), QStringLiteral("02:4E:56:00:00:01"));
    const int row = [&] {
      for (int r = 0; r < 5; ++r) {
        if (Cell(table, r, COL_MAC) == "02:4E:56:00:00:03") return r;
      }
      return -1;
    }();
    QVERIFY(row >= 0);
    QCOMPARE(Cell(table, row, COL_IP), QStringLiteral("127.10.0.3"));
    // 4352 is 17 x 256, which is 1100 in hexadecimal.
    QCOMPARE(Cell(table, row, COL_FW_VERSION), QStringLiteral("1100"));  // "4352.2"
    QCOMPARE(Cell(table, row, COL_HTTP_PORT), QStringLiteral("80"));
    QCOMPARE(Cell(table, row, COL_UPDATE), QStringLiteral("Ready"));
    QCOMPARE(Cell(table, row, COL_USER_ID), QStringLiteral("camera-0003"));
    QVERIFY(Cell(table, row, COL_RUN_TIME).contains(QStringLiteral(" Day ( ")));

    // Closing during the scan stops and joins the receive side first.
    window.close();
    // Checked without waiting: when close() returns, the scan has to be over already, although
    // STOP was never clicked.
    QVERIFY(!window.Dialog().IsScanning());
  }

  void statusLineSitsAlongTheBottomClearOfTheClassicControls() {
    DesktopProgram program;
    MainWindow& window = program.Window();
    auto* line = qobject_cast<QLabel*>(window.Control(IDC_STATUS_LINE));
    QVERIFY(line != nullptr);
    QCOMPARE(line->text(), QStringLiteral("No camera listed"));
    QVERIFY(line->geometry().bottom() < window.height());
    for (const ControlSpec& spec : MainWindowControls()) {
      if (spec.id < 0 || spec.id == IDC_STATUS_LINE) continue;
      // The line is compared with each control that has an id, so one added later that overlaps it
      // fails here with its id.
      QVERIFY2(!line->geometry().intersects(window.Control(spec.id)->geometry()), qPrintable(QString::number(spec.id)));
    }
  }

  // A fleet with a clone and a camera in another subnet: the Flags and Seen via
  // columns and the status line say so. With NORVANE_SCREENSHOT set, the window
  // is saved there as a picture.
  void fleetHealthShowsInTheColumnsAndTheStatusLine() {
    testing::CamsimProcess sim({"--cameras", "6", "--duplicate-mac", "2", "--other-subnet", "3"});
    QCOMPARE(QString::fromStdString(sim.Error()), QString());
    DesktopProgram program;
    MainWindow& window = program.Window();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(window.Control(IDC_START_SCAN), Qt::LeftButton);
    // Six rows, although two cameras share a MAC address: they are listed apart and not merged
    // into one.
    QTRY_COMPARE_WITH_TIMEOUT(window.Table()->model()->rowCount(), 6, 10000);
    // Stopping takes a while, so the columns are read only after the scan has ended.
    window.Dialog().StopScan();
    QTRY_VERIFY_WITH_TIMEOUT(!window.Dialog().IsScanning(), 10000);

    QTableView* table = window.Table();
    QStringList flags;
    for (int row = 0; row < 6; ++row) {
      flags << Cell(table, row, COL_FLAGS);
      QVERIFY2(!Cell(table, row, COL_SEEN_VIA).isEmpty(), qPrintable(QString::number(row)));
    }
    // count() compares whole cells, so these two rows must carry this flag and no other.
    QCOMPARE(flags.count(QStringLiteral("duplicate MAC")), 2);
    // Its record names an address in that subnet, but it answers from its own.
    QCOMPARE(flags.count(QStringLiteral("subnet mismatch, address mismatch")), 1);
    // The line counts flags, not cameras: three flagged cameras give 2 + 1 + 1, as one of them has
    // both mismatches. Only the start is compared, since the interfaces named after it depend on
    // the computer.
    auto* line = qobject_cast<QLabel*>(window.Control(IDC_STATUS_LINE));
    QTRY_VERIFY_WITH_TIMEOUT(
        line->text().startsWith(QStringLiteral(
            "6 cameras listed  |  2 duplicate MAC, 1 subnet mismatch, 1 address mismatch  |  searched on ")),
        5000);

    if (const QByteArray path = qgetenv("NORVANE_SCREENSHOT"); !path.isEmpty()) {
      // At their first widths the columns before Flags take 1275 pixels, so the table is scrolled
      // to bring it into the picture.
      table->scrollTo(table->model()->index(0, COL_FLAGS));
      QVERIFY(window.grab().save(QString::fromLocal8Bit(path)));
    }
  }

  void updateRunsFromTheButtonToFinish() {
    testing::CamsimProcess sim({"--cameras", "2", "--write-ms", "300"});
    QCOMPARE(QString::fromStdString(sim.Error()), QString());
    QTemporaryDir folder;
    const QString image = testing::WriteImage(folder.path(), 200'000);
    QCOMPARE(QFile(image).size(), 200'000);
    DesktopProgram program;
    MainWindow& window = program.Window();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(window.Control(IDC_START_SCAN), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(window.Table()->model()->rowCount(), 2, 10000);
    QTest::mouseClick(window.Control(IDC_START_SCAN), Qt::LeftButton);  // STOP
    // The second click only asks the scan to stop; the update can begin once its button is
    // enabled.
    QTRY_VERIFY_WITH_TIMEOUT(window.Control(IDC_UPDATE)->isEnabled(), 5000);

    QStringList seen;  // every text the UPDATE column showed, in order
    connect(window.Table()->model(), &QAbstractItemModel::dataChanged, this,
            [&](const QModelIndex& from, const QModelIndex&) {
              // Only the first cell of a changed range is looked at, so a text is recorded when
              // the range starts in the UPDATE column.
              if (from.column() == COL_UPDATE) seen << from.data().toString();
            });
    int finished = 0;  // counted from the batch's own messages, one per camera
    // Adds 1 for a finish message and 0 for any other. The texts alone would not do: contains() is
    // content with one camera, while the count of 2 needs both.
    const Connection progressTold = window.Dialog().events.updateProgress.Connect(
        [&](const CameraPacket&, const UpdateProgressMsg& msg) { finished += msg.state == UpdateState::kFinish; });
    window.Table()->selectAll();
    qobject_cast<QLineEdit*>(window.Control(IDC_UPDATE_PATH))->setText(image);
    // The confirmation is modal: answer "Yes" once it is up.
    QTimer::singleShot(0, this, [] {
      // Runs inside the confirmation's own event loop. The timer has to be set before the click on
      // UPDATE, because that click does not return until the confirmation is closed.
      QWidget* confirm = QApplication::activeModalWidget();
      QVERIFY(confirm != nullptr);
      // Found by its object name, so the lookup does not depend on the caption.
      QTest::mouseClick(confirm->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
    });
    QTest::mouseClick(window.Control(IDC_UPDATE), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!window.Dialog().IsUpdating(), 30000);
    // These look for each text anywhere in the list; the order is not checked. A failure prints
    // the whole list.
    QVERIFY2(seen.contains(QStringLiteral("0 %")), qPrintable(seen.join('|')));
    QVERIFY(seen.contains(QStringLiteral("Wait..")));
    QVERIFY(seen.contains(QStringLiteral("Writing..50 %")));
    QVERIFY(seen.contains(QStringLiteral("Finish")));
    QVERIFY(!seen.contains(QStringLiteral("Fail")));
    QCOMPARE(finished, 2);
  }
};

NORVANE_DESKTOP_SUITE(MainWindowTest)
#include "MainWindowTest.moc"

// The real window over simulated cameras: after an IP change of two cameras,
// one of which loses the command, the Last command column and the status line
// say which camera took it.
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <algorithm>

#include "CamsimProcess.h"
#include "DesktopSuites.h"
#include "qt/DesktopProgram.h"
#include "qt/IpAddressEdit.h"
#include "qt/PopupDialog.h"
#include "res/ControlIds.h"

using namespace norvane;
using namespace norvane::qt;

class CommandMarksWindowTest : public QObject {
  Q_OBJECT

 private:
  static QString Cell(QTableView* table, int row, int column) {
    return table->model()->index(row, column).data().toString();
  }
  // The row showing `mac` (any case), or -1.
  static int RowOf(QTableView* table, const QString& mac) {
    for (int row = 0; row < table->model()->rowCount(); ++row) {
      if (Cell(table, row, COL_MAC).compare(mac, Qt::CaseInsensitive) == 0) return row;
    }
    return -1;
  }

 private slots:
  void anIpChangeShowsWhichCameraTookIt() {
    testing::CamsimProcess sim({"--cameras", "2", "--fault-ignore-settings", "2"});
    QCOMPARE(QString::fromStdString(sim.Error()), QString());
    DesktopProgram program;
    MainWindow& window = program.Window();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTableView* table = window.Table();
    auto* scanButton = qobject_cast<QPushButton*>(window.Control(IDC_START_SCAN));
    scanButton->click();
    QTRY_COMPARE_WITH_TIMEOUT(table->model()->rowCount(), 2, 10000);
    scanButton->click();  // STOP
    QTRY_VERIFY_WITH_TIMEOUT(window.Control(IDC_IP_CHANGE)->isEnabled(), 5000);
    QCOMPARE(table->model()->headerData(COL_LAST_COMMAND, Qt::Horizontal).toString(), QStringLiteral("Last command"));

    // The operator's part: the IP change dialog gets the first new address
    // (its top row) and Apply; any warning after it gets Yes, a message box OK
    // (its text kept), so that nothing can leave the test waiting.
    int ipDialogs = 0;
    QStringList messageBoxes;
    QTimer answerer;
    connect(&answerer, &QTimer::timeout, this, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        messageBoxes << box->text();
        box->accept();
        return;
      }
      auto* dialog = qobject_cast<PopupDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      QList<IpAddressEdit*> rows = dialog->findChildren<IpAddressEdit*>();
      if (!rows.isEmpty()) {
        std::sort(rows.begin(), rows.end(), [](auto* a, auto* b) { return a->y() < b->y(); });
        rows.front()->SetText(QStringLiteral("127.10.0.150"));
        ++ipDialogs;
      }
      QTest::mouseClick(dialog->Control(kOkButtonId), Qt::LeftButton);
    });
    answerer.start(20);

    table->selectAll();
    qobject_cast<QPushButton*>(window.Control(IDC_IP_CHANGE))->click();
    QCOMPARE(ipDialogs, 1);
    QVERIFY(window.Dialog().IsBurstRunning(TIMER_IP_CHANGE));

    // The burst, then the scan that follows it, to its end.
    auto* statusLine = qobject_cast<QLabel*>(window.Control(IDC_STATUS_LINE));
    QTRY_VERIFY_WITH_TIMEOUT(statusLine->text().contains(QStringLiteral("IP change: 1 applied, 1 not applied")), 30000);
    answerer.stop();
    QVERIFY2(messageBoxes.isEmpty(), qPrintable(messageBoxes.join('|')));
    QCOMPARE(table->model()->rowCount(), 2);
    const int taken = RowOf(table, QStringLiteral("02:4E:56:00:00:01"));
    const int lost = RowOf(table, QStringLiteral("02:4E:56:00:00:02"));
    QVERIFY(taken >= 0 && lost >= 0);
    QCOMPARE(Cell(table, taken, COL_LAST_COMMAND), QStringLiteral("applied"));
    QCOMPARE(Cell(table, taken, COL_IP), QStringLiteral("127.10.0.150"));
    QCOMPARE(Cell(table, lost, COL_LAST_COMMAND), QStringLiteral("not applied"));
    QCOMPARE(Cell(table, lost, COL_IP), QStringLiteral("127.10.0.2"));
  }
};

NORVANE_DESKTOP_SUITE(CommandMarksWindowTest)
#include "CommandMarksWindowTest.moc"

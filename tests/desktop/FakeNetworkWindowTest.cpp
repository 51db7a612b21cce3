// The real window over an in-memory camera link and fake uploads: what the
// operator sees of a scan and an update, with no socket at all, and of a scan
// that found nobody.
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

#include "CameraRecords.h"
#include "DesktopSuites.h"
#include "FakeTransport.h"
#include "FakeUpdates.h"
#include "qt/MainWindow.h"
#include "qt/QtEventLoop.h"
#include "res/ControlIds.h"

using namespace norvane;
using namespace norvane::qt;

// Drives a real MainWindow on a Qt event loop over a fake transport and fake uploads, with the
// test playing both operator and camera. It clicks the window's controls, delivers camera replies
// by hand and posts upload progress through the callbacks kept in updates.started. Effects may
// arrive through the event loop, so the QTRY macros keep it turning until the expected state
// shows. Each test builds its own loop, fakes and window in that order, so the window is destroyed
// before what it was built on.
class FakeNetworkWindowTest : public QObject {
  Q_OBJECT

 private:
  static QString Cell(QTableView* table, int row, int column) {
    return table->model()->index(row, column).data().toString();
  }
  static int RowOfCamera(QTableView* table, std::uint8_t n) {
    const QString ip = QStringLiteral("10.0.0.%1").arg(n);
    for (int row = 0; row < table->model()->rowCount(); ++row) {
      if (Cell(table, row, COL_IP) == ip) return row;
    }
    return -1;
  }

 private slots:
  void anEmptyTableAfterAScanSaysWhyInItsOwnArea() {
    QObject context;
    QtEventLoop loop(&context);
    testing::FakeTransport transport(loop);
    testing::FakeUpdates updates;
    MainWindow window(loop, transport, updates);
    // Fixed texts keep the result independent of the machine's own network setup. The two lists
    // differ in wording, so the note expected below also shows that the first one is displayed.
    window.Dialog().diagnoseScan = [](bool replySeen, const Status&) {
      return replySeen ? ScanDiagnosis{}
                       : ScanDiagnosis{"No camera answered the search.",
                                       {"A firewall may drop the cameras' answers: let UDP port 59164 in."},
                                       {"A firewall may drop the answers."}};
    };
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* scan = qobject_cast<QPushButton*>(window.Control(IDC_START_SCAN));
    QCOMPARE(window.GetControlText(IDC_EMPTY_TABLE_NOTE), std::string());

    scan->click();
    // The same button starts and stops, so the second click must wait until a search has really
    // gone out.
    QTRY_VERIFY_WITH_TIMEOUT(!transport.sent.empty(), 5000);
    QCOMPARE(window.GetControlText(IDC_EMPTY_TABLE_NOTE), std::string());  // nothing while the scan runs
    scan->click();                                                         // STOP: nobody answered
    QTRY_COMPARE_WITH_TIMEOUT(window.GetControlText(IDC_EMPTY_TABLE_NOTE),
                              std::string("No camera answered the search.\n- A firewall may drop the cameras' "
                                          "answers: let UDP port 59164 in."),
                              5000);
    auto* note = window.findChild<QLabel*>(QStringLiteral("emptyTableNote"));
    QVERIFY(note != nullptr && note->isVisible());
    // Above the table, in the table's own part of the window.
    QVERIFY(note->parentWidget() == &window);
    // geometry() counts from the parent widget, which is why the note's parent is checked first.
    QVERIFY(note->geometry().bottom() < window.Table()->geometry().top());
    QVERIFY(note->geometry().left() == window.Table()->geometry().left());

    // The next scan lists a camera: the note goes.
    const std::size_t sentBefore = transport.sent.size();
    scan->click();
    // The first scan's packets are still in sent, so only growth past sentBefore proves a new
    // search.
    QTRY_VERIFY_WITH_TIMEOUT(transport.sent.size() > sentBefore, 5000);  // its first search went out
    transport.Deliver(testing::MakeReply(1));
    QTRY_COMPARE_WITH_TIMEOUT(window.Table()->model()->rowCount(), 1, 5000);
    scan->click();
    QTRY_VERIFY_WITH_TIMEOUT(!window.Dialog().IsScanning(), 5000);
    QCOMPARE(window.GetControlText(IDC_EMPTY_TABLE_NOTE), std::string());
    QVERIFY(!note->isVisible());
  }

  void scanAndUpdateOverFakes() {
    QObject context;
    QtEventLoop loop(&context);
    testing::FakeTransport transport(loop);
    testing::FakeUpdates updates;
    MainWindow window(loop, transport, updates);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    qobject_cast<QPushButton*>(window.Control(IDC_START_SCAN))->click();
    QVERIFY(window.Dialog().IsScanning());
    // The cameras answer the first search (a reply before it answers none).
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(transport.sent.begin(), transport.sent.end(),
                                         [](const CameraPacket& p) { return p.opcode() == OPC_SEARCH; }),
                             5000);
    for (std::uint8_t n : std::initializer_list<std::uint8_t>{3, 1, 2}) transport.Deliver(testing::MakeReply(n));
    QTRY_COMPARE_WITH_TIMEOUT(window.Table()->model()->rowCount(), 3, 5000);
    QCOMPARE(Cell(window.Table(), 0, COL_IP), QStringLiteral("10.0.0.3"));
    QCOMPARE(Cell(window.Table(), 0, COL_UPDATE), QStringLiteral("Ready"));
    qobject_cast<QPushButton*>(window.Control(IDC_START_SCAN))->click();  // STOP
    QTRY_VERIFY_WITH_TIMEOUT(window.Control(IDC_UPDATE)->isEnabled(), 5000);

    QTemporaryDir folder;
    const QString image = folder.path() + QStringLiteral("/fw.bin");
    {
      // The inner scope closes the file, so all 4000 bytes are written out before the update reads
      // it.
      QFile file(image);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(QByteArray(4000, '\x7f'));  // not text: that would need the operator's agreement
    }
    qobject_cast<QLineEdit*>(window.Control(IDC_UPDATE_PATH))->setText(image);
    window.Table()->selectAll();
    // Queued before the click because the confirmation is modal: click() does not return until it
    // is closed, and its own event loop runs this timer.
    QTimer::singleShot(0, this, [] {
      if (QWidget* confirm = QApplication::activeModalWidget()) {
        QTest::mouseClick(confirm->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
      }
    });
    qobject_cast<QPushButton*>(window.Control(IDC_UPDATE))->click();
    QCOMPARE(updates.started.size(), std::size_t{3});
    QVERIFY(!window.Control(IDC_UPDATE)->isEnabled());

    // Camera 1's upload runs on; the table is sorted meanwhile; its text follows it.
    const auto& camera1 = *std::find_if(updates.started.begin(), updates.started.end(),
                                        [](const auto& s) { return s.target.address == "10.0.0.1"; });
    // A header receives mouse events on its viewport. The point is 5 pixels into the IP section,
    // at half height.
    QTest::mouseClick(window.Table()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(window.Table()->horizontalHeader()->sectionViewportPosition(COL_IP) + 5,
                             window.Table()->horizontalHeader()->height() / 2));
    // Slot and row are those recorded when the upload began, before the sort, so the text must
    // still reach camera 1 wherever its row is now.
    camera1.post({UpdateState::kWriting, camera1.target.slot, camera1.target.row, 42});
    QTRY_COMPARE_WITH_TIMEOUT(Cell(window.Table(), RowOfCamera(window.Table(), 1), COL_UPDATE),
                              QStringLiteral("Writing..42 %"), 5000);
    // Every started upload has to report an end before IsUpdating() turns false, camera 1's
    // included.
    for (const auto& s : updates.started) s.post({UpdateState::kFail, s.target.slot, s.target.row, 0});
    QTRY_VERIFY_WITH_TIMEOUT(!window.Dialog().IsUpdating(), 5000);
    for (std::uint8_t n : std::initializer_list<std::uint8_t>{1, 2, 3})
      QCOMPARE(Cell(window.Table(), RowOfCamera(window.Table(), n), COL_UPDATE), QStringLiteral("Fail"));
    QVERIFY(window.Control(IDC_UPDATE)->isEnabled());
    QVERIFY2(!transport.sent.empty(), "the searches went to the in-memory link");
  }
};

// The moc include that follows is needed because a Q_OBJECT class is defined in a .cpp file.
NORVANE_DESKTOP_SUITE(FakeNetworkWindowTest)
#include "FakeNetworkWindowTest.moc"

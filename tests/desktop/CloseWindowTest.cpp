// Closing the window in the middle of an operation ends it cleanly: every
// thread the window started has been joined when the window is gone.
#include <QTemporaryDir>
#include <QtTest>

#include "CamsimProcess.h"
#include "CloseScenarios.h"

using namespace norvane::testing;

class CloseWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void everyThreadIsJoinedWhateverRuns() {
    // Cameras that take long to write, so the update is under way when the window closes.
    CamsimProcess sim({"--cameras", "3", "--write-ms", "20000"});
    QCOMPARE(QString::fromStdString(sim.Error()), QString());
    QTemporaryDir folder;
    const QString image = WriteImage(folder.path(), 2 << 20);
    const auto everyOperation = {RunningWhenClosed::Scan, RunningWhenClosed::Burst, RunningWhenClosed::Update};
    // A first round lets Qt start the threads it keeps for the program's life
    // (a confirmation box, for one, may open the accessibility bus).
    for (auto what : everyOperation) CloseWhileRunning(what, 3, image, 50);
    const QStringList before = ThreadNames();
    for (auto what : everyOperation) {
      const qint64 closingUs = CloseWhileRunning(what, 3, image, 600);
      QVERIFY2(closingUs >= 0, "the operation could not be started");
      QCOMPARE(ThreadNames(), before);
    }
  }
};

NORVANE_DESKTOP_SUITE(CloseWindowTest)
#include "CloseWindowTest.moc"
#include "DesktopSuites.h"

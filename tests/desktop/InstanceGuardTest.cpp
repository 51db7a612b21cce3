// One instance per user: a second start raises the first and ends.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "qt/InstanceGuard.h"
#include "qt/MainWindow.h"

using norvane::qt::InstanceGuard;

class InstanceGuardTest : public QObject {
  Q_OBJECT

 private slots:
  void secondStartRaisesTheFirstAndEndsWithoutAWindow() {
    // The program names its marker after the user; the marker lives in the
    // temporary folder, so a private one keeps this test apart from a real instance.
    QTemporaryDir tmp;
    qputenv("TMPDIR", tmp.path().toUtf8());
    InstanceGuard first(InstanceGuard::DefaultName());
    QVERIFY(!first.IsAlreadyRunning());
    norvane::qt::MainWindow window;
    connect(&first, &InstanceGuard::raiseRequested, &window, &norvane::qt::MainWindow::BringToFront);
    QSignalSpy raised(&first, &InstanceGuard::raiseRequested);

    QProcess second;
    second.start(QStringLiteral(NORVANE_PROGRAM_PATH), {});
    QVERIFY(second.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(raised.count(), 1, 10000);
    // It may have ended while the signal was awaited; waitForFinished is false then.
    QVERIFY(second.state() == QProcess::NotRunning || second.waitForFinished(10000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QVERIFY(window.isVisible());
  }

  void aStartAfterTheFirstEndedWorks() {
    QTemporaryDir tmp;
    qputenv("TMPDIR", tmp.path().toUtf8());
    { InstanceGuard first(InstanceGuard::DefaultName()); }
    InstanceGuard next(InstanceGuard::DefaultName());
    QVERIFY(!next.IsAlreadyRunning());
  }

  void aMarkerLeftByACrashDoesNotBlock() {
    QTemporaryDir tmp;
    qputenv("TMPDIR", tmp.path().toUtf8());
    // A socket file nobody listens on, as a killed instance leaves behind.
    const QByteArray path = (tmp.path() + "/" + InstanceGuard::DefaultName()).toUtf8();
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.constData(), sizeof addr.sun_path - 1);
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
    QVERIFY(QFile::exists(QString::fromUtf8(path)));

    InstanceGuard next(InstanceGuard::DefaultName());
    QVERIFY(!next.IsAlreadyRunning());
    InstanceGuard later(InstanceGuard::DefaultName());
    QVERIFY2(later.IsAlreadyRunning(), "the new instance holds the marker now");
  }
};

QTEST_MAIN(InstanceGuardTest)
#include "InstanceGuardTest.moc"

// One instance per user: a second start brings the first to the front and exits;
// whatever a crashed instance left behind does not block the next start.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QLocalServer>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include "DesktopSuites.h"
#include "InstanceFolders.h"
#include "qt/DesktopProgram.h"
#include "qt/InstanceGuard.h"

using norvane::qt::InstanceGuard;
using norvane::testing::InstanceFolders;
using norvane::testing::kGenerousMs;

class InstanceGuardTest : public QObject {
  Q_OBJECT

 private slots:
  void secondStartRaisesTheFirstAndEndsWithoutAWindow() {
    InstanceFolders folders;
    QVERIFY(folders.IsValid());
    folders.UseInThisProcess();
    QCOMPARE(InstanceGuard::LockFilePath(InstanceGuard::DefaultName()), folders.LockPath());
    InstanceGuard first(InstanceGuard::DefaultName());
    QVERIFY(!first.IsAlreadyRunning());
    norvane::qt::DesktopProgram program;
    norvane::qt::MainWindow& window = program.Window();
    connect(&first, &InstanceGuard::raiseRequested, &window, &norvane::qt::MainWindow::BringToFront);
    QSignalSpy raised(&first, &InstanceGuard::raiseRequested);

    QProcess second;
    second.setProcessEnvironment(folders.ProgramEnvironment());
    second.start(QStringLiteral(NORVANE_PROGRAM_PATH), {});
    QVERIFY(second.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(raised.count(), 1, 10000);
    // It may have ended while the signal was awaited; waitForFinished is false then.
    QVERIFY(second.state() == QProcess::NotRunning || second.waitForFinished(10000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QVERIFY(window.isVisible());
  }

  void aSocketOfAnotherProgramInTheTemporaryFolderIsNeverTakenForTheFirst() {
    InstanceFolders folders;
    QVERIFY(folders.IsValid());
    folders.UseInThisProcess();
    QCOMPARE(InstanceGuard::SocketPath(InstanceGuard::DefaultName()), folders.SocketPath());
    InstanceGuard first(InstanceGuard::DefaultName());
    QVERIFY(!first.IsAlreadyRunning());
    QSignalSpy raised(&first, &InstanceGuard::raiseRequested);
    // Another program (another user's, in a shared /tmp) listens under the
    // instance's bare name in the temporary folder.
    QLocalServer impostor;
    QLocalServer::removeServer(folders.TempSocketPath());
    QVERIFY(impostor.listen(folders.TempSocketPath()));
    QSignalSpy deceived(&impostor, &QLocalServer::newConnection);

    QProcess second;
    second.setProcessEnvironment(folders.ProgramEnvironment());
    second.start(QStringLiteral(NORVANE_PROGRAM_PATH), {});
    QVERIFY(second.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(raised.count(), 1, 10000);
    QVERIFY(second.state() == QProcess::NotRunning || second.waitForFinished(10000));
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(deceived.count(), 0);
  }

  void aStartAfterTheFirstEndedWorks() {
    InstanceFolders folders;
    QVERIFY(folders.IsValid());
    folders.UseInThisProcess();
    { InstanceGuard first(InstanceGuard::DefaultName()); }
    QVERIFY2(!QFile::exists(folders.LockPath()), "an instance that ends lets the lock go");
    InstanceGuard next(InstanceGuard::DefaultName());
    QVERIFY(!next.IsAlreadyRunning());
  }

  void aMarkerLeftByACrashDoesNotBlock() {
    InstanceFolders folders;
    QVERIFY(folders.IsValid());
    folders.UseInThisProcess();
    // A socket file nobody listens on, as a killed instance leaves behind.
    const QByteArray path = folders.SocketPath().toUtf8();
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.constData(), sizeof addr.sun_path - 1);
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
    QVERIFY(QFile::exists(QString::fromUtf8(path)));

    VerifyTheNextStartComesFirst(folders);
  }

  void theLockAndSocketOfAKilledInstanceDoNotBlock() {
    InstanceFolders folders;
    QVERIFY(folders.IsValid());
    folders.UseInThisProcess();
    QProcess killed;
    killed.setProcessEnvironment(folders.ProgramEnvironment());
    killed.start(QStringLiteral(NORVANE_PROGRAM_PATH), {});
    QVERIFY(killed.waitForStarted());
    // It listens only once it holds the lock.
    QVERIFY(QTest::qWaitFor([&folders] { return folders.SomeoneListens(); }, kGenerousMs));
    QCOMPARE(folders.LockHolder(), killed.processId());
    killed.kill();
    QVERIFY(killed.waitForFinished(kGenerousMs));
    QVERIFY(QFile::exists(folders.LockPath()));
    QVERIFY(QFile::exists(folders.SocketPath()));

    VerifyTheNextStartComesFirst(folders);
  }

  void aStartThatCannotTakeTheLockNeverOpensAWindow() {
    // The lock is held, as by a first instance that does not listen (yet): the
    // later start looks for it for a while and ends, but never becomes a second
    // first instance.
    InstanceFolders folders;
    QVERIFY(folders.IsValid());
    QLockFile held(folders.LockPath());
    QVERIFY(held.tryLock());

    QProcess later;
    later.setProcessEnvironment(folders.ProgramEnvironment());
    later.start(QStringLiteral(NORVANE_PROGRAM_PATH), {});
    QVERIFY(later.waitForStarted());
    QVERIFY2(later.waitForFinished(kGenerousMs), "the later start kept running");
    QCOMPARE(later.exitStatus(), QProcess::NormalExit);
    QCOMPARE(later.exitCode(), 0);
    QVERIFY2(!QFile::exists(folders.SocketPath()), "the later start listened");
  }

 private:
  // The next start becomes the first instance and holds the marker from then on.
  static void VerifyTheNextStartComesFirst(const InstanceFolders& folders) {
    InstanceGuard next(InstanceGuard::DefaultName());
    QVERIFY(!next.IsAlreadyRunning());
    QCOMPARE(folders.LockHolder(), QCoreApplication::applicationPid());
    InstanceGuard later(InstanceGuard::DefaultName());
    QVERIFY2(later.IsAlreadyRunning(), "the new instance holds the marker now");
  }
};

NORVANE_DESKTOP_SUITE(InstanceGuardTest)
#include "InstanceGuardTest.moc"

// Two programs started in the same moment: exactly one becomes the running
// instance, the other finds it, raises it and ends. Deciding by the socket
// alone let both see no instance and both open a window.
#include <QProcess>
#include <QtTest>
#include <array>

#include "DesktopSuites.h"
#include "InstanceFolders.h"
#include "StartingGate.h"

using norvane::testing::InstanceFolders;
using norvane::testing::kGenerousMs;
using norvane::testing::StartingGate;

namespace {

constexpr int kRounds = 20;

bool End(QProcess& program) {
  program.terminate();
  if (program.waitForFinished(kGenerousMs)) return true;
  program.kill();
  return program.waitForFinished(kGenerousMs);
}

}  // namespace

class InstanceRaceTest : public QObject {
  Q_OBJECT

 private slots:
  void ofTwoStartsAtOnceExactlyOneKeepsRunning() {
    for (int round = 1; round <= kRounds && !QTest::currentTestFailed(); ++round) RunRound(round);
  }

 private:
  static void RunRound(int round) {
    const QByteArray where = "round " + QByteArray::number(round);
    InstanceFolders folders;
    QVERIFY2(folders.IsValid(), where);
    StartingGate gate(folders.TempPath(), 2);
    QVERIFY2(gate.IsValid(), where);
    std::array<QProcess, 2> programs;
    for (std::size_t i = 0; i < programs.size(); ++i) {
      QProcessEnvironment environment = folders.ProgramEnvironment();
      environment.insert(QStringLiteral("QT_QPA_PLATFORM"), gate.PlatformFor(static_cast<int>(i)));
      programs[i].setProcessEnvironment(environment);
      programs[i].start(QStringLiteral(NORVANE_PROGRAM_PATH), {});
    }
    QVERIFY2(QTest::qWaitFor([&gate] { return gate.AllWaiting(); }, kGenerousMs),
             where + ": a program never reached the gate");
    QVERIFY2(gate.Open(), where);

    const auto oneEnded = [&programs] {
      return programs[0].state() == QProcess::NotRunning || programs[1].state() == QProcess::NotRunning;
    };
    QVERIFY2(QTest::qWaitFor(oneEnded, kGenerousMs), where + ": both programs kept running");
    QProcess& later = programs[0].state() == QProcess::NotRunning ? programs[0] : programs[1];
    QProcess& first = &later == &programs[0] ? programs[1] : programs[0];
    QVERIFY2(first.state() == QProcess::Running, where + ": both programs ended");
    QVERIFY2(later.exitStatus() == QProcess::NormalExit && later.exitCode() == 0,
             where + ": the later start did not end cleanly");
    // The one left running is the instance: it holds the lock and listens.
    QVERIFY2(folders.LockHolder() == first.processId(), where + ": the lock is not the survivor's");
    QVERIFY2(folders.SomeoneListens(), where + ": the survivor does not listen");
    QVERIFY2(End(first), where + ": the survivor did not end");
  }
};

NORVANE_DESKTOP_SUITE(InstanceRaceTest)
#include "InstanceRaceTest.moc"

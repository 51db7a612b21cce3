// Closing the main window while something runs: a scan, a settings burst, or
// a firmware update. Used by the close test and the close benchmark.
#pragma once

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest/QTest>
#include <memory>

#include "qt/DesktopProgram.h"
#include "res/ControlIds.h"

namespace norvane::testing {

enum class RunningWhenClosed { Scan, Burst, Update };

// Threads of this process, from the kernel's list.
// The names of the process's threads, sorted, so a failure shows which one is
// left. Threads of Qt's global pool are not counted: Qt starts them for its own
// work, as many as it sees fit under load, and ends them after they idle.
inline QStringList ThreadNames() {
  QStringList names;
  const QDir tasks(QStringLiteral("/proc/self/task"));
  for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile comm(tasks.filePath(task) + QStringLiteral("/comm"));
    const QString name = comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll()).trimmed() : task;
    if (name != QStringLiteral("Thread (pooled)")) names << name;
  }
  names.sort();
  return names;
}

// Answers the next modal dialog with its first button ("Apply" / "Yes") once it is up.
inline void AnswerNextDialogWithOk() {
  QTimer::singleShot(0, [] {
    if (QWidget* dialog = QApplication::activeModalWidget()) {
      if (auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("1"))) ok->click();
    }
  });
}

// Opens the window, lists `cameras` simulated cameras, starts the operation,
// lets it run `runFor`, then closes and destroys the window. Returns how long
// closing took, in microseconds, or -1 when the set-up did not work.
inline qint64 CloseWhileRunning(RunningWhenClosed what, int cameras, const QString& imagePath, int runForMs) {
  auto program = std::make_unique<qt::DesktopProgram>();
  qt::MainWindow* window = &program->Window();
  window->show();
  if (!QTest::qWaitForWindowExposed(window)) return -1;
  auto click = [&](int id) { qobject_cast<QPushButton*>(window->Control(id))->click(); };
  if (what != RunningWhenClosed::Scan) {
    click(IDC_START_SCAN);
    if (!QTest::qWaitFor([&] { return window->Table()->model()->rowCount() == cameras; }, 10000)) return -1;
    click(IDC_START_SCAN);  // STOP
    if (!QTest::qWaitFor([&] { return window->Control(IDC_DHCP)->isEnabled(); }, 5000)) return -1;
    window->Table()->selectAll();
  }
  switch (what) {
    case RunningWhenClosed::Scan: click(IDC_START_SCAN); break;
    case RunningWhenClosed::Burst:
      AnswerNextDialogWithOk();
      click(IDC_DHCP);
      break;
    case RunningWhenClosed::Update:
      qobject_cast<QLineEdit*>(window->Control(IDC_UPDATE_PATH))->setText(imagePath);
      AnswerNextDialogWithOk();
      click(IDC_UPDATE);
      break;
  }
  QTest::qWait(runForMs);
  QElapsedTimer closing;
  closing.start();
  window->close();
  program.reset();
  return closing.nsecsElapsed() / 1000;
}

// An image file for the update scenario.
inline QString WriteImage(const QString& folder, int bytes) {
  const QString path = folder + QStringLiteral("/fw.bin");
  QFile file(path);
  // Not text: an image of printable bytes would need the operator's agreement.
  if (file.open(QIODevice::WriteOnly)) file.write(QByteArray(bytes, '\xfa'));
  return path;
}

}  // namespace norvane::testing

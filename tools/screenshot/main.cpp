// norvane-screenshot: runs a scan in the desktop window and saves a picture of
// the window once the cameras are listed. For the README; run it next to
// norvane-camsim inside a private network namespace (scripts/screenshot.sh).
#include <QApplication>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTimer>
#include <cstdio>

#include "qt/DesktopProgram.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Norvane"));
  if (argc < 3) {
    std::fprintf(stderr, "usage: norvane-screenshot OUT.png CAMERAS\n");
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  const int cameras = std::atoi(argv[2]);

  norvane::qt::DesktopProgram program;

  norvane::qt::MainWindow& window = program.Window();
  window.show();
  window.Dialog().StartScan();  // as START SCAN does

  QElapsedTimer waited;
  waited.start();
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    const bool listed = window.Table()->model()->rowCount() >= cameras;
    // A few seconds into the scan, with two rows selected, as an operator sees it.
    if ((listed && waited.elapsed() > 4000) || waited.elapsed() > 20000) {
      auto* selection = window.Table()->selectionModel();
      for (int row : {1, 2}) {
        selection->select(window.Table()->model()->index(row, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
      }
      QTimer::singleShot(300, [&] {
        const bool saved = window.grab().save(out);
        std::printf("%s %s with %d rows\n", saved ? "saved" : "could not save", qPrintable(out),
                    window.Table()->model()->rowCount());
        app.exit(saved ? 0 : 1);
      });
      poll.stop();
    }
  });
  poll.start(100);
  return app.exec();
}

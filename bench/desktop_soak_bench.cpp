// Many scans in one run of the desktop window (offscreen, scripted through
// the logic): memory after the 100th scan against the 10th.
// Through scripts/in-private-netns with QT_QPA_PLATFORM=offscreen.
#include <QApplication>
#include <QTableView>
#include <QtTest/QTest>
#include <cstdio>
#include <string>

#include "CamsimProcess.h"
#include "ProcessMemory.h"
#include "qt/DesktopProgram.h"
#include "res/ControlIds.h"

namespace {

long ResidentKiB() { return norvane::bench::ReadProcessMemory().residentKiB; }

}  // namespace

int main(int argc, char** argv) {
  int scans = 100, cameras = 200;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--scans") scans = std::atoi(argv[i + 1]);
    if (std::string(argv[i]) == "--cameras") cameras = std::atoi(argv[i + 1]);
  }
  norvane::testing::CamsimProcess sim({"--cameras", std::to_string(cameras)});
  if (!sim.Error().empty()) return 1;
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Norvane"));
  norvane::qt::DesktopProgram program;
  norvane::qt::MainWindow& window = program.Window();
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return 1;
  norvane::CNorvaneDlg& dlg = window.Dialog();

  // The reference is taken once start-up allocations have settled: after scan 10,
  // or after the first scan of a shorter run.
  const int reference = scans >= 10 ? 10 : 1;
  long atReference = 0;
  for (int scan = 1; scan <= scans; ++scan) {
    // Each scan runs until every camera is listed, then is stopped, as an operator would.
    dlg.OnCommandButton(norvane::IDC_START_SCAN);
    if (!QTest::qWaitFor([&] { return dlg.Table().RowCount() == cameras; }, 20000)) {
      std::fprintf(stderr, "scan %d listed %d of %d\n", scan, dlg.Table().RowCount(), cameras);
      return 1;
    }
    dlg.OnCommandButton(norvane::IDC_START_SCAN);
    if (!QTest::qWaitFor([&] { return !dlg.IsScanning(); }, 5000)) return 1;
    // Sorting and selecting, as the table is used between scans.
    dlg.OnColumnClick(scan % norvane::kColumnCount);
    window.Table()->selectAll();
    QApplication::processEvents();
    if (scan == reference) atReference = ResidentKiB();
    if (scan % 10 == 0) std::printf("after scan %3d: resident %ld KiB\n", scan, ResidentKiB());
  }
  const long atEnd = ResidentKiB();
  std::printf("%d scans of %d cameras: resident after scan %d %ld KiB, after scan %d %ld KiB (%+.1f %%)\n", scans,
              cameras, reference, atReference, scans, atEnd,
              100.0 * static_cast<double>(atEnd - atReference) / static_cast<double>(atReference));
  return 0;
}

// The desktop program under load: one full scan of a large simulated fleet in
// the real window (offscreen), with the figures an operator would feel: time
// to the window, how many cameras get listed, how long the user-interface
// thread spends on replies, the longest stall of its event loop during the
// scan and in the seconds after its end, and memory; then, over the full
// table, how long sorting by each column and each key typed into the filter
// take until the window has drawn the result, selecting every row, saving
// them all as CSV and as JSON and, with --update N, a firmware update of the
// first N rows, each with its longest stall. With --inventory FILE the window
// remembers the scan there (on its keeper's thread) and the run also waits for
// the marks to come back; run it twice on one file for a scan of cameras the
// inventory knows.
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CamsimProcess.h"
#include "FloodSender.h"
#include "ProcessMemory.h"
#include "StallWatch.h"
#include "dialogs/NotifyDlg.h"
#include "qt/DesktopProgram.h"
#include "res/ControlIds.h"

namespace {

// How long the window is watched after a scan has ended and its marks are
// shown: work it queued for later shows up as a stall here.
constexpr qint64 kSettleMs = 3000;

// Runs the event loop until `done()` or `limitMs`; false on the limit. It
// waits as the window does, not by asking again and again.
bool RunUntil(const std::function<bool()>& done, qint64 limitMs) {
  QElapsedTimer waited;
  waited.start();
  QEventLoop loop;
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, [&] {
    if (done() || waited.elapsed() > limitMs) loop.quit();
  });
  check.start(5);
  if (!done()) loop.exec();
  return done();
}

// A firmware image the simulated cameras come back from on version 9.9.
QString WriteImage(const QString& folder) {
  QByteArray image(256 << 10, Qt::Uninitialized);
  for (int i = 0; i < image.size(); ++i) image[i] = static_cast<char>((i * 131) >> 7);
  const QByteArray marker("FIRMWARE-VERSION=9.9\0", 21);
  image.replace(4096, marker.size(), marker);
  const QString path = folder + QStringLiteral("/fw.bin");
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(image) != image.size()) return {};
  return path;
}

void PrintPhase(const norvane::bench::StallWatch::Phase& phase) {
  std::printf("  longest stall %s: %.1f ms (%lld ms after START SCAN; the thread ran %.1f ms of it)\n",
              phase.name.c_str(), static_cast<double>(phase.longestUs) / 1e3, static_cast<long long>(phase.atMs),
              static_cast<double>(phase.threadRanUs) / 1e3);
}

}  // namespace

int main(int argc, char** argv) {
  QElapsedTimer sinceStart;
  sinceStart.start();
  int cameras = 1000;
  bool flood = false;     // another host floods the reply port during the scan
  bool untidy = false;    // 100 cameras answer with another's MAC address, 100 with another's IP address
  std::string inventory;  // none unless given
  int updated = 0;        // cameras to update after the scan; none unless given
  int parallel = 100;     // of them at a time
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool valued = i + 1 < argc;
    if (arg == "--inventory" && valued) inventory = argv[i + 1];
    if (arg == "--cameras" && valued) cameras = std::atoi(argv[i + 1]);
    if (arg == "--update" && valued) updated = std::atoi(argv[i + 1]);
    if (arg == "--parallel" && valued) parallel = std::atoi(argv[i + 1]);
    if (arg == "--flood") flood = true;
    if (arg == "--untidy") untidy = true;
  }
  updated = std::min(updated, cameras);

  std::vector<std::string> simArgs = {"--cameras", std::to_string(cameras)};
  if (untidy && cameras >= 400) {
    // Cameras 2, 4, ..., 200 copy the MAC address of the camera before them;
    // 202, 204, ..., 400 its IP address.
    std::string clones, sharedIps;
    for (int n = 2; n <= 200; n += 2) clones += (clones.empty() ? "" : ",") + std::to_string(n);
    for (int n = 202; n <= 400; n += 2) sharedIps += (sharedIps.empty() ? "" : ",") + std::to_string(n);
    simArgs.insert(simArgs.end(), {"--duplicate-mac", clones, "--duplicate-ip", sharedIps});
  }
  // Cameras that write an image in a second and are back a second later.
  if (updated > 0) simArgs.insert(simArgs.end(), {"--write-ms", "1000", "--restart-ms", "1000"});
  // One simulator holds an upload listener per camera; past 10,000 cameras the
  // fleet is split so that no simulator needs more descriptors than a usual
  // hard limit (20,000 here) allows. The others take address blocks and MAC
  // ranges of their own.
  constexpr int kCamerasPerSimulator = 10'000;
  std::vector<std::unique_ptr<norvane::testing::CamsimProcess>> sims;
  for (int first = 0, block = 0; first < cameras; first += kCamerasPerSimulator, ++block) {
    std::vector<std::string> args = simArgs;
    args[1] = std::to_string(std::min(kCamerasPerSimulator, cameras - first));
    if (block > 0) {
      char mac[32];
      std::snprintf(mac, sizeof mac, "02:4E:56:%02X:00:01", block);
      args.insert(args.end(),
                  {"--first-address", "127." + std::to_string(10 + 10 * block) + ".0.1", "--first-mac", mac});
    }
    sims.push_back(std::make_unique<norvane::testing::CamsimProcess>(args));
    if (!sims.back()->Error().empty()) {
      std::fprintf(stderr, "%s\n", sims.back()->Error().c_str());
      return 1;
    }
    // The cameras are other machines: the simulator takes this machine's
    // processors only when the program does not need them.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(sims.back()->Pid()), 19);
  }
  const qint64 simReadyMs = sinceStart.elapsed();

  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Norvane"));
  norvane::qt::DesktopProgram program(inventory);
  norvane::qt::MainWindow& window = program.Window();
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return 1;
  const qint64 shownMs = sinceStart.elapsed() - simReadyMs;
  const auto [peakEmpty, rssEmpty] = norvane::bench::ReadProcessMemory();

  std::chrono::nanoseconds replyTime{0}, longestHandOver{0};
  QElapsedTimer scan;               // from START SCAN
  qint64 longestHandOverAtMs = -1;  // when the longest hand-over ended, after START SCAN
  long handOvers = 0;
  // What the hand-overs took between two heartbeats: tells a stall made of
  // many queued hand-overs from one of the view's own work.
  std::chrono::nanoseconds handOverTimeSinceBeat{0}, handOverTimeInLongestStall{0};
  long handOversSinceBeat = 0, handOversInLongestStall = 0;
  // Replies reach the window in turns on a timer's ticks, after a posted start.
  auto handedOver = [&](std::chrono::nanoseconds spent) {
    replyTime += spent;
    if (spent > longestHandOver) {
      longestHandOver = spent;
      longestHandOverAtMs = scan.isValid() ? scan.elapsed() : -1;
    }
    ++handOvers;
    handOverTimeSinceBeat += spent;
    ++handOversSinceBeat;
  };
  // The window shows a whole scan's marks in the posted task that brings them
  // from the inventory: that task's time is the time it took to show them.
  bool marksJustShown = false;
  qint64 marksShownUs = 0;  // the longest the window took to show a scan's marks
  const norvane::Connection postedTimed = program.Loop().events.postedTaskDone.Connect(
      [&](std::chrono::nanoseconds spent) {
        if (marksJustShown) {
          marksJustShown = false;
          marksShownUs = std::max<qint64>(marksShownUs,
                                          std::chrono::duration_cast<std::chrono::microseconds>(spent).count());
          return;
        }
        handedOver(spent);
      });
  const norvane::Connection tickTimed = program.Loop().events.timerTickDone.Connect(
      [&](int id, std::chrono::nanoseconds spent) {
        marksJustShown = false;  // marks cleared as a scan starts: not a whole scan's
        if (id == norvane::TIMER_REPLY_TURN) handedOver(spent);
      });

  norvane::bench::StallWatch stalls(scan);
  qint64 longestScanStallUs = 0;
  stalls.onBeat = [&](qint64 stallUs) {
    if (stalls.Phases().size() == 1 && stallUs > longestScanStallUs) {
      longestScanStallUs = stallUs;
      handOverTimeInLongestStall = handOverTimeSinceBeat;
      handOversInLongestStall = handOversSinceBeat;
    }
    handOverTimeSinceBeat = {};
    handOversSinceBeat = 0;
  };
  scan.start();
  stalls.Begin("during the scan");
  qint64 allListedMs = -1, scanEndedMs = -1, marksBackMs = -1;
  // Told after the window's own listener has shown the marks.
  const norvane::Connection marksTold = window.Dialog().events.inventoryMarks.Connect([&] {
    marksJustShown = !window.Dialog().IsScanning();
    if (scanEndedMs >= 0 && marksBackMs < 0) marksBackMs = scan.elapsed();
  });
  // When the peak was reached, read on every watch tick.
  long peakSeenKiB = 0;
  qint64 peakSeenAtMs = -1;
  auto notePeak = [&] {
    if (const long peak = norvane::bench::ReadProcessMemory().peakKiB; peak > peakSeenKiB) {
      peakSeenKiB = peak;
      peakSeenAtMs = scan.elapsed();
    }
  };
  // Not the application's own loop: once that has been told to quit, no
  // dialog's loop would run any more.
  QEventLoop scanLoop;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    notePeak();
    int real = 0;  // made-up cameras of a flood do not count
    for (int r = 0; r < window.Dialog().Table().RowCount(); ++r) {
      real += window.Dialog().Table().Row(r).texts[norvane::COL_USER_ID].rfind("camera-", 0) == 0;
    }
    if (allListedMs < 0 && real >= cameras) allListedMs = scan.elapsed();
    if (window.Dialog().IsScanning()) return;
    if (scanEndedMs < 0) {
      scanEndedMs = scan.elapsed();
      stalls.Begin("after the scan's end");
    }
    // With an inventory the run goes on until the scan is written and its
    // marks are shown; then for a few seconds more.
    const bool marksDone = inventory.empty() || marksBackMs >= 0 || !window.Dialog().InventoryStatus().empty() ||
                           scan.elapsed() - scanEndedMs > 60'000;
    if (marksDone && scan.elapsed() - std::max(scanEndedMs, marksBackMs) > kSettleMs) scanLoop.quit();
  });
  watch.start(50);
  qobject_cast<QPushButton*>(window.Control(norvane::IDC_START_SCAN))->click();
  std::unique_ptr<norvane::testing::FloodSender> flooding;
  if (flood) flooding = std::make_unique<norvane::testing::FloodSender>(norvane::testing::FloodPlan{});
  scanLoop.exec();

  const auto [peakFull, rssFull] = norvane::bench::ReadProcessMemory();
  stalls.Begin("sorting, filtering and selecting");  // each step below is timed on its own

  // Each step runs until the window has laid out and drawn its result.
  auto timed = [&](const std::function<void()>& step) {
    QElapsedTimer took;
    took.start();
    step();
    QCoreApplication::sendPostedEvents();
    window.repaint();
    QCoreApplication::processEvents();
    return took.nsecsElapsed() / 1000;
  };
  qint64 slowestSortUs = 0;
  int slowestSortColumn = 0;
  for (int column = 0; column < norvane::kColumnCount; ++column) {
    for (int order = 0; order < 2; ++order) {  // ascending, then descending
      const qint64 us = timed([&] { window.Dialog().OnColumnClick(column); });
      if (us > slowestSortUs) slowestSortUs = us, slowestSortColumn = column;
    }
  }
  // Typing a camera's name key by key, then taking it back.
  const QString typed = QStringLiteral("camera-%1").arg(cameras / 2, 4, 10, QLatin1Char('0'));
  qint64 slowestKeyUs = 0;
  QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
  for (QChar key : typed) {
    slowestKeyUs = std::max(slowestKeyUs, timed([&] { QTest::keyClicks(window.FilterField(), QString(key)); }));
  }
  const int shownByFilter = window.Table()->model()->rowCount();
  for (int i = 0; i < typed.size(); ++i) {
    slowestKeyUs = std::max(slowestKeyUs, timed([&] { QTest::keyClick(window.FilterField(), Qt::Key_Backspace); }));
  }
  const auto [peakAfter, rssAfter] = norvane::bench::ReadProcessMemory();

  // Every row selected as the operator does it, then one row alone.
  window.Table()->setFocus();
  const qint64 selectAllUs = timed([&] { QTest::keyClick(window.Table(), Qt::Key_A, Qt::ControlModifier); });
  const int selectedByAll = window.Dialog().Table().SelectedCount();
  qint64 slowestSelectedSortUs = 0;  // the selection goes with the rows
  for (int order = 0; order < 2; ++order) {
    slowestSelectedSortUs = std::max(slowestSelectedSortUs,
                                     timed([&] { window.Dialog().OnColumnClick(norvane::COL_IP); }));
  }
  const qint64 selectOneUs = timed([&] {
    const QRect first = window.Table()->visualRect(window.Table()->model()->index(0, 1));
    QTest::mouseClick(window.Table()->viewport(), Qt::LeftButton, Qt::NoModifier, first.center());
  });
  const int selectedByClick = window.Dialog().Table().SelectedCount();

  // Every row saved, as the export from the table's menu saves them.
  QTemporaryDir folder;
  struct Saved {
    const char* kind = "";
    qint64 tookMs = -1;
    qint64 bytes = 0;
    std::string error;
  };
  std::vector<Saved> saves;
  for (const auto& [format, kind] :
       {std::pair{norvane::ExportFormat::Csv, "CSV"}, std::pair{norvane::ExportFormat::Json, "JSON"}}) {
    const QString path = folder.path() + QStringLiteral("/cameras.") + QString::fromLatin1(kind).toLower();
    Saved& saved = saves.emplace_back();
    saved.kind = kind;
    stalls.Begin(std::string("saving every row as ") + kind);
    QElapsedTimer took;
    took.start();
    bool done = false;
    window.Dialog().ExportRows(norvane::ExportChoice{path.toStdString(), format, false},
                               [&](const norvane::Status& status) {
                                 done = true;
                                 if (!status) saved.error = status.GetError().Message();
                               });
    if (!RunUntil([&] { return done; }, 60'000)) saved.error = "not saved within a minute";
    saved.tookMs = took.elapsed();
    saved.bytes = QFileInfo(path).size();
    RunUntil([] { return false; }, 100);  // the beats after it
  }

  // A firmware update of the first rows, as many at a time as asked.
  qint64 updateTookMs = -1;
  std::string updateEnd;
  if (updated > 0) {
    const QString image = WriteImage(folder.path());
    window.Table()->clearSelection();
    QItemSelection rows(window.Table()->model()->index(0, 0),
                        window.Table()->model()->index(updated - 1, window.Table()->model()->columnCount() - 1));
    window.Table()->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
    qobject_cast<QLineEdit*>(window.Control(norvane::IDC_UPDATE_PATH))->setText(image);
    // The confirmation is answered as the operator would: so many at a time, Yes.
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr) return;
      if (auto* field = modal->findChild<QLineEdit*>(QString::number(norvane::CNotifyDlg::IDC_PARALLEL))) {
        field->setText(QString::number(parallel));
      }
      if (auto* yes = modal->findChild<QPushButton*>(QStringLiteral("1"))) yes->click();
    });
    answerer.start(20);
    stalls.Begin("starting the update (the confirmation answered, the first uploads started)");
    QElapsedTimer took;
    took.start();
    qobject_cast<QPushButton*>(window.Control(norvane::IDC_UPDATE))->click();
    RunUntil([&] { return window.Dialog().IsUpdating(); }, 10'000);
    RunUntil([] { return false; }, 100);  // the beats after it
    stalls.Begin("during the update (its progress and the scans that follow the cameras)");
    if (!RunUntil([&] { return !window.Dialog().IsUpdating(); }, 30 * 60'000))
      updateEnd = "still running after 30 minutes";
    updateTookMs = took.elapsed();
    answerer.stop();
    RunUntil([] { return false; }, 100);
    updateEnd += window.GetControlText(norvane::IDC_STATUS_LINE);
    std::map<std::string, int> outcomes;  // the UPDATE cells' texts
    for (int r = 0; r < window.Dialog().Table().RowCount(); ++r) {
      ++outcomes[window.Dialog().Table().Row(r).texts[norvane::COL_UPDATE]];
    }
    for (const auto& [text, count] : outcomes) updateEnd += "; " + std::to_string(count) + " \"" + text + "\"";
  }
  notePeak();
  const auto [peakEnd, rssEnd] = norvane::bench::ReadProcessMemory();

  int listed = 0;
  for (int r = 0; r < window.Dialog().Table().RowCount(); ++r) {
    listed += window.Dialog().Table().Row(r).texts[norvane::COL_USER_ID].rfind("camera-", 0) == 0;
  }
  if (flood) {
    std::printf("flood: %d datagrams sent; table rows %d (%d made-up cameras)\n", flooding->Sent(),
                window.Table()->model()->rowCount(), window.Table()->model()->rowCount() - listed);
  }
  std::printf("cameras simulated: %d\n", cameras);
  if (untidy) {
    const norvane::CameraTable& table = window.Dialog().Table();
    std::printf("flagged: %d duplicate MAC, %d duplicate IP, %d subnet mismatch\n",
                table.CountFlagged(norvane::HealthFlag::kDuplicateMac),
                table.CountFlagged(norvane::HealthFlag::kDuplicateIp),
                table.CountFlagged(norvane::HealthFlag::kSubnetMismatch));
  }
  std::printf("cameras listed after one full scan: %d (all listed %lld ms after START SCAN)\n", listed,
              static_cast<long long>(allListedMs));
  std::printf("scan length: %lld ms\n", static_cast<long long>(scanEndedMs));
  if (!inventory.empty()) {
    std::printf("inventory: written and its marks shown %lld ms after the scan ended (%s)\n",
                static_cast<long long>(marksBackMs < 0 ? -1 : marksBackMs - scanEndedMs),
                window.Dialog().InventoryStatus().c_str());
    std::printf("  the window took %.1f ms to show them\n", static_cast<double>(marksShownUs) / 1e3);
  }
  std::printf("UI thread time handling replies: %.1f ms in %ld hand-overs\n",
              static_cast<double>(replyTime.count()) / 1e6, handOvers);
  std::printf("longest single hand-over: %.1f ms (%lld ms after START SCAN)\n",
              static_cast<double>(longestHandOver.count()) / 1e6, static_cast<long long>(longestHandOverAtMs));
  const norvane::bench::StallWatch::Phase& scanning = stalls.Phases()[0];
  std::printf("longest event-loop stall during the scan: %.1f ms (%lld ms after START SCAN)\n",
              static_cast<double>(scanning.longestUs) / 1e3, static_cast<long long>(scanning.atMs));
  std::printf("  of which hand-overs: %.1f ms in %ld; the thread ran %.1f ms of it\n",
              static_cast<double>(handOverTimeInLongestStall.count()) / 1e6, handOversInLongestStall,
              static_cast<double>(scanning.threadRanUs) / 1e3);
  std::printf(
      "longest event-loop stall after the scan's end (to %lld s after it and its marks): %.1f ms "
      "(%lld ms after START SCAN; the thread ran %.1f ms of it)\n",
      kSettleMs / 1000, static_cast<double>(stalls.Phases()[1].longestUs) / 1e3,
      static_cast<long long>(stalls.Phases()[1].atMs), static_cast<double>(stalls.Phases()[1].threadRanUs) / 1e3);
  std::printf("start-up to window shown: %lld ms\n", static_cast<long long>(shownMs));
  std::printf("memory with an empty table: peak %ld KiB, resident %ld KiB\n", peakEmpty, rssEmpty);
  std::printf("memory with %d table rows: peak %ld KiB, resident %ld KiB\n", window.Table()->model()->rowCount(),
              peakFull, rssFull);
  std::printf("slowest sort of the full table: %.1f ms (column %d; every column both ways)\n",
              static_cast<double>(slowestSortUs) / 1e3, slowestSortColumn);
  std::printf("slowest filter key: %.1f ms (typing \"%s\", %d rows shown, and taking it back)\n",
              static_cast<double>(slowestKeyUs) / 1e3, qPrintable(typed), shownByFilter);
  std::printf("memory after sorting and filtering: peak %ld KiB, resident %ld KiB\n", peakAfter, rssAfter);
  std::printf("select all: %.1f ms (%d rows selected); one row clicked after it: %.1f ms (%d selected)\n",
              static_cast<double>(selectAllUs) / 1e3, selectedByAll, static_cast<double>(selectOneUs) / 1e3,
              selectedByClick);
  std::printf("slowest sort with every row selected: %.1f ms (IP Address both ways)\n",
              static_cast<double>(slowestSelectedSortUs) / 1e3);
  for (std::size_t i = 0; i < saves.size(); ++i) {
    std::printf("every row saved as %s: %lld ms, %lld KiB%s%s\n", saves[i].kind,
                static_cast<long long>(saves[i].tookMs), static_cast<long long>(saves[i].bytes / 1024),
                saves[i].error.empty() ? "" : "; ", saves[i].error.c_str());
    PrintPhase(stalls.Phases()[3 + i]);
  }
  if (updated > 0) {
    std::printf("update of %d cameras, %d at a time: %.1f s (%s)\n", updated, parallel,
                static_cast<double>(updateTookMs) / 1e3, updateEnd.c_str());
    PrintPhase(stalls.Phases()[stalls.Phases().size() - 2]);
    PrintPhase(stalls.Phases().back());
  }
  std::printf("memory at the end: peak %ld KiB, resident %ld KiB; the peak was reached by %lld ms after START SCAN\n",
              peakEnd, rssEnd, static_cast<long long>(peakSeenAtMs));
  return listed == cameras ? 0 : 1;
}

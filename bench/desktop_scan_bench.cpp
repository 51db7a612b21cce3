// The desktop program under load: one full scan of a large simulated fleet in
// the real window (offscreen), with the figures an operator would feel: time
// to the window, how many cameras get listed, how long the user-interface
// thread spends on replies, the longest stall of its event loop, and memory;
// then, over the full table, how long sorting by each column and each key
// typed into the filter take until the window has drawn the result. With
// --inventory FILE the window remembers the scan there (on its keeper's
// thread) and the run also waits for the marks to come back; run it twice on
// one file for a scan of cameras the inventory knows.
#include <sys/resource.h>
#include <time.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest/QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CamsimProcess.h"
#include "FloodSender.h"
#include "ProcessMemory.h"
#include "qt/DesktopProgram.h"
#include "res/ControlIds.h"

int main(int argc, char** argv) {
  QElapsedTimer sinceStart;
  sinceStart.start();
  int cameras = 1000;
  bool flood = false;     // another host floods the reply port during the scan
  bool untidy = false;    // 100 cameras answer with another's MAC address, 100 with another's IP address
  std::string inventory;  // none unless given
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--inventory" && i + 1 < argc) inventory = argv[i + 1];
    if (std::string(argv[i]) == "--cameras" && i + 1 < argc) cameras = std::atoi(argv[i + 1]);
    if (std::string(argv[i]) == "--flood") flood = true;
    if (std::string(argv[i]) == "--untidy") untidy = true;
  }

  std::vector<std::string> simArgs = {"--cameras", std::to_string(cameras)};
  if (untidy && cameras >= 400) {
    // Cameras 2, 4, ..., 200 copy the MAC address of the camera before them;
    // 202, 204, ..., 400 its IP address.
    std::string clones, sharedIps;
    for (int n = 2; n <= 200; n += 2) clones += (clones.empty() ? "" : ",") + std::to_string(n);
    for (int n = 202; n <= 400; n += 2) sharedIps += (sharedIps.empty() ? "" : ",") + std::to_string(n);
    simArgs.insert(simArgs.end(), {"--duplicate-mac", clones, "--duplicate-ip", sharedIps});
  }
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
  program.Loop().onPostedTaskDone = handedOver;
  program.Loop().onTimerTickDone = [&](int id, std::chrono::nanoseconds spent) {
    if (id == norvane::TIMER_REPLY_TURN) handedOver(spent);
  };

  // A 1 ms heartbeat: the longest gap between beats is the longest stall. The
  // user-interface thread's own processor time within it tells work from
  // waiting for a processor (the simulator runs on the same machine).
  auto threadCpuUs = [] {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<qint64>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
  };
  qint64 cpuAtBeatUs = threadCpuUs(), cpuInLongestStallUs = 0;
  QElapsedTimer beat;
  qint64 longestStallUs = 0, longestStallAtMs = 0;
  QTimer heartbeat;
  heartbeat.setTimerType(Qt::PreciseTimer);
  QObject::connect(&heartbeat, &QTimer::timeout, [&] {
    if (beat.nsecsElapsed() / 1000 > longestStallUs) {
      longestStallUs = beat.nsecsElapsed() / 1000;
      longestStallAtMs = scan.isValid() ? scan.elapsed() : -1;
      handOverTimeInLongestStall = handOverTimeSinceBeat;
      cpuInLongestStallUs = threadCpuUs() - cpuAtBeatUs;
      handOversInLongestStall = handOversSinceBeat;
    }
    cpuAtBeatUs = threadCpuUs();
    handOverTimeSinceBeat = {};
    handOversSinceBeat = 0;
    beat.restart();
  });
  beat.start();
  heartbeat.start(1);

  scan.start();
  qint64 allListedMs = -1, scanEndedMs = -1, marksBackMs = -1;
  const std::function<void()> showMarks = window.Dialog().onInventoryMarks;
  qint64 marksShownUs = 0;  // the longest the window took to show a scan's marks
  window.Dialog().onInventoryMarks = [&] {
    QElapsedTimer showing;
    showing.start();
    if (showMarks) showMarks();
    marksShownUs = std::max(marksShownUs, showing.nsecsElapsed() / 1000);
    if (scanEndedMs >= 0 && marksBackMs < 0) marksBackMs = scan.elapsed();
  };
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    int real = 0;  // made-up cameras of a flood do not count
    for (int r = 0; r < window.Dialog().Table().RowCount(); ++r) {
      real += window.Dialog().Table().Row(r).texts[norvane::COL_USER_ID].rfind("camera-", 0) == 0;
    }
    if (allListedMs < 0 && real >= cameras) allListedMs = scan.elapsed();
    if (window.Dialog().IsScanning()) return;
    if (scanEndedMs < 0) scanEndedMs = scan.elapsed();
    // With an inventory the run goes on until the scan is written and its marks are shown.
    if (inventory.empty() || marksBackMs >= 0 || !window.Dialog().InventoryStatus().empty() ||
        scan.elapsed() - scanEndedMs > 60'000) {
      app.quit();
    }
  });
  watch.start(50);
  qobject_cast<QPushButton*>(window.Control(norvane::IDC_START_SCAN))->click();
  std::unique_ptr<norvane::testing::FloodSender> flooding;
  if (flood) flooding = std::make_unique<norvane::testing::FloodSender>(norvane::testing::FloodPlan{});
  app.exec();

  const auto [peakFull, rssFull] = norvane::bench::ReadProcessMemory();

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
  std::printf("longest event-loop stall during the scan: %.1f ms (%lld ms after START SCAN)\n",
              static_cast<double>(longestStallUs) / 1e3, static_cast<long long>(longestStallAtMs));
  std::printf("  of which hand-overs: %.1f ms in %ld; the thread ran %.1f ms of it\n",
              static_cast<double>(handOverTimeInLongestStall.count()) / 1e6, handOversInLongestStall,
              static_cast<double>(cpuInLongestStallUs) / 1e3);
  std::printf("start-up to window shown: %lld ms\n", static_cast<long long>(shownMs));
  std::printf("memory with an empty table: peak %ld KiB, resident %ld KiB\n", peakEmpty, rssEmpty);
  std::printf("memory with %d table rows: peak %ld KiB, resident %ld KiB\n", window.Table()->model()->rowCount(),
              peakFull, rssFull);
  std::printf("slowest sort of the full table: %.1f ms (column %d; every column both ways)\n",
              static_cast<double>(slowestSortUs) / 1e3, slowestSortColumn);
  std::printf("slowest filter key: %.1f ms (typing \"%s\", %d rows shown, and taking it back)\n",
              static_cast<double>(slowestKeyUs) / 1e3, qPrintable(typed), shownByFilter);
  std::printf("memory after sorting and filtering: peak %ld KiB, resident %ld KiB\n", peakAfter, rssAfter);
  return listed == cameras ? 0 : 1;
}

// How long closing the desktop window takes while a scan, a settings burst or
// a firmware update runs: the time from close to every thread joined.
// Through scripts/in-private-netns with QT_QPA_PLATFORM=offscreen.
#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>

#include "CamsimProcess.h"
#include "CloseScenarios.h"

using namespace norvane::testing;

int main(int argc, char** argv) {
  CamsimProcess sim({"--cameras", "20", "--write-ms", "20000"});
  if (!sim.Error().empty()) {
    std::fprintf(stderr, "%s\n", sim.Error().c_str());
    return 1;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Norvane"));
  QTemporaryDir folder;
  const QString image = WriteImage(folder.path(), 64 << 20);
  CloseWhileRunning(RunningWhenClosed::Scan, 20, image, 50);
  const struct {
    RunningWhenClosed what;
    const char* name;
  } cases[] = {{RunningWhenClosed::Scan, "scan"},
               {RunningWhenClosed::Burst, "settings burst (DHCP)"},
               {RunningWhenClosed::Update, "firmware update of 20 cameras, 64 MiB"}};
  const int baseline = static_cast<int>(ThreadNames().size());
  for (const auto& c : cases) {
    qint64 worst = 0;
    for (int run = 0; run < 5; ++run) worst = std::max(worst, CloseWhileRunning(c.what, 20, image, 800));
    std::printf("closing during a %s: at most %.1f ms over 5 runs; threads left over: %d\n", c.name,
                static_cast<double>(worst) / 1000.0, static_cast<int>(ThreadNames().size()) - baseline);
  }
  return 0;
}

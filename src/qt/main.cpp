// norvane: find the cameras on the local network and manage them.
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>

#include "qt/DesktopProgram.h"
#include "qt/InstanceGuard.h"
#include "qt/QtText.h"
#include "qt/Translations.h"
#include "res/Strings.h"

namespace {

// The program cannot work at all without IPv4 datagram sockets.
bool SocketLayerWorks() {
  const int probe = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (probe < 0) return false;
  ::close(probe);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Norvane"));
  QApplication::setApplicationVersion(QStringLiteral(NORVANE_VERSION_TEXT));
  norvane::qt::InstallTranslations(app);

  norvane::qt::InstanceGuard guard(norvane::qt::InstanceGuard::DefaultName());
  if (!SocketLayerWorks()) {
    QMessageBox::information(nullptr, QApplication::applicationName(),
                             norvane::qt::ToQString(norvane::LoadString(norvane::IDS_SOCKETS_INIT_FAILED)));
    return 0;
  }
  if (guard.IsAlreadyRunning()) {
    guard.RaiseFirstInstance();
    return 0;
  }

  norvane::qt::DesktopProgram program;

  norvane::qt::MainWindow& window = program.Window();
  QObject::connect(&guard, &norvane::qt::InstanceGuard::raiseRequested, &window,
                   &norvane::qt::MainWindow::BringToFront);
  window.show();
  return app.exec();
}

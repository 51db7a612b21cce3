// norvane: find the cameras on the local network and manage them.
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "NorvaneVersion.h"
#include "inventory/Inventory.h"
#include "qt/DesktopProgram.h"
#include "qt/InstanceGuard.h"
#include "qt/QtText.h"
#include "qt/Translations.h"
#include "qt/UploadTrace.h"
#include "res/Strings.h"

namespace {

// The program cannot work at all without IPv4 datagram sockets.
bool SocketLayerWorks() {
  const int probe = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (probe < 0) return false;
  ::close(probe);
  return true;
}

// --version and --help are answered before Qt starts: they need no display,
// open no window and leave the single-instance lock alone. Returns true when
// one of them was answered.
bool AnsweredInformationOption(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("norvane %s\n", NORVANE_VERSION);
      return true;
    }
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::printf(
          "Usage: norvane [--version] [--help] [-v] [--inventory FILE | --no-inventory]\n"
          "               [--audit FILE | --no-audit] [Qt options]\n"
          "Find and manage the IP cameras on the local network.\n"
          "  --version         print the version and exit\n"
          "  --help            print this text and exit\n"
          "  -v, --verbose     trace each firmware upload on standard error\n"
          "                    (also NORVANE_VERBOSE=1 in the environment)\n"
          "  --inventory FILE  remember each whole scan in FILE (default: %s)\n"
          "  --no-inventory    remember nothing, mark nothing\n"
          "  --audit FILE      append a record of each change made to a camera to FILE\n"
          "                    (default: audit.jsonl beside the inventory, %s)\n"
          "  --no-audit        write no audit log\n"
          "See norvane(1) for the window's keys and commands.\n",
          norvane::DefaultInventoryPath().c_str(), norvane::DefaultAuditPath(norvane::DefaultInventoryPath()).c_str());
      return true;
    }
  }
  return false;
}

// The inventory the window remembers its scans in: the default one, the one
// of --inventory FILE (or --inventory=FILE), none with --no-inventory.
std::string InventoryPathOption(int argc, char** argv) {
  std::string path = norvane::DefaultInventoryPath();
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--no-inventory") return {};
    if (option == "--inventory" && i + 1 < argc) path = argv[++i];
    if (option.starts_with("--inventory=")) path = option.substr(std::strlen("--inventory="));
  }
  return path;
}

// The audit log the window appends to: beside the inventory (the default
// one's with --no-inventory), the one of --audit FILE, none with --no-audit.
std::string AuditPathOption(int argc, char** argv) {
  std::string inventory = norvane::DefaultInventoryPath(), path;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--no-audit") return {};
    if (option == "--audit" && i + 1 < argc) path = argv[++i];
    if (option.starts_with("--audit=")) path = option.substr(std::strlen("--audit="));
    if (option == "--inventory" && i + 1 < argc) inventory = argv[i + 1];
    if (option.starts_with("--inventory=")) inventory = option.substr(std::strlen("--inventory="));
  }
  return path.empty() ? norvane::DefaultAuditPath(inventory) : path;
}

}  // namespace

int main(int argc, char** argv) {
  if (AnsweredInformationOption(argc, argv)) return 0;
  const std::string inventoryPath = InventoryPathOption(argc, argv);
  const std::string auditPath = AuditPathOption(argc, argv);
  // Read before Qt takes its own options out of argv.
  const bool traceUploads = norvane::qt::UploadTraceAsked(argc, argv, std::getenv("NORVANE_VERBOSE"));
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Norvane"));
  QApplication::setApplicationVersion(QStringLiteral(NORVANE_VERSION));
  // Ties the window to its desktop entry, so the desktop shows the entry's icon and name.
  QGuiApplication::setDesktopFileName(QStringLiteral("io.github.norvane.Norvane"));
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

  norvane::qt::DesktopProgram program(inventoryPath, norvane::qt::UploadTraceSink(traceUploads), auditPath);

  norvane::qt::MainWindow& window = program.Window();
  QObject::connect(&guard, &norvane::qt::InstanceGuard::raiseRequested, &window,
                   &norvane::qt::MainWindow::BringToFront);
  window.show();
  return app.exec();
}

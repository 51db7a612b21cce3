#include "qt/InstanceGuard.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

namespace norvane::qt {

namespace {
constexpr int kConnectTimeoutMs = 1000;
// How long a later start keeps looking for the first instance. The first
// listens right after it has taken the lock, so this runs out only when the
// lock holder is stuck.
constexpr int kFindFirstMs = 5000;
constexpr int kRetryPauseMs = 20;
const QByteArray kRaiseRequest = "raise\n";

// A folder in the temporary folder that only this user may enter, made when
// missing; empty when the name is taken by anything else (another user's
// folder, a link, a file).
QString PrivateTempFolder() {
  const QByteArray path = QFile::encodeName(QDir::tempPath() + QStringLiteral("/norvane-%1").arg(::getuid()));
  if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) return {};
  struct stat status {};
  if (::lstat(path.constData(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::getuid() ||
      (status.st_mode & 077) != 0) {
    return {};
  }
  return QFile::decodeName(path);
}

QString RuntimeFolder() {
  // Qt checks that $XDG_RUNTIME_DIR is ours and private, or makes a private
  // folder in the temporary folder; empty when neither works.
  const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  return runtime.isEmpty() ? PrivateTempFolder() : runtime;
}

QString InFolder(const QString& file) {
  const QString folder = RuntimeFolder();
  return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + file;
}
}  // namespace

QString InstanceGuard::DefaultName() { return QStringLiteral("norvane-instance-%1").arg(::getuid()); }

QString InstanceGuard::LockFilePath(const QString& name) { return InFolder(name + QStringLiteral(".lock")); }

QString InstanceGuard::SocketPath(const QString& name) { return InFolder(name + QStringLiteral(".socket")); }

InstanceGuard::InstanceGuard(const QString& name, QObject* parent) : QObject(parent), m_lock(LockFilePath(name)) {
  const QString socketPath = SocketPath(name);
  if (socketPath.isEmpty()) {
    // Without a private folder no file can be trusted to mean another instance.
    qWarning("norvane: no private runtime folder; another start of the program is not looked for");
    return;
  }
  // The lock is held for as long as the program runs, so its age says nothing:
  // only a holder whose process is gone makes it stale.
  m_lock.setStaleLockTime(0);
  const QDeadlineTimer deadline(kFindFirstMs);
  for (;;) {
    if (m_lock.tryLock()) {
      BecomeFirst(socketPath);
      return;
    }
    m_first.connectToServer(socketPath);
    if (m_first.waitForConnected(kConnectTimeoutMs)) {
      m_alreadyRunning = true;
      return;
    }
    if (m_lock.error() != QLockFile::LockFailedError) {
      // No lock file can be made here: the socket alone decides, as it did before the lock.
      qWarning("norvane: cannot create %s", qPrintable(m_lock.fileName()));
      BecomeFirst(socketPath);
      return;
    }
    // The holder may not be listening yet, or may have ended and let the lock go.
    if (deadline.hasExpired()) break;
    QThread::msleep(kRetryPauseMs);
  }
  qWarning("norvane: the instance holding %s does not answer", qPrintable(m_lock.fileName()));
  m_alreadyRunning = true;
}

void InstanceGuard::BecomeFirst(const QString& socketPath) {
  // Whoever holds the lock owns the name, so a socket file under it is one a
  // crashed instance left behind.
  QLocalServer::removeServer(socketPath);
  m_server.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&m_server, &QLocalServer::newConnection, this, &InstanceGuard::OnNewConnection);
  if (!m_server.listen(socketPath)) {
    qWarning("norvane: cannot listen on %s: %s", qPrintable(socketPath), qPrintable(m_server.errorString()));
  }
}

void InstanceGuard::RaiseFirstInstance() {
  if (m_first.state() != QLocalSocket::ConnectedState) return;
  m_first.write(kRaiseRequest);
  m_first.waitForBytesWritten(kConnectTimeoutMs);
  m_first.disconnectFromServer();
}

void InstanceGuard::OnNewConnection() {
  while (QLocalSocket* peer = m_server.nextPendingConnection()) {
    connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
    connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
      if (peer->readAll().contains(kRaiseRequest)) emit raiseRequested();
    });
  }
}

}  // namespace norvane::qt

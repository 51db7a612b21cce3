#include "qt/InstanceGuard.h"

#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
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

QString RuntimeFolder() {
  // Qt checks that $XDG_RUNTIME_DIR is ours and private, or makes a private
  // folder in the temporary folder; empty when neither works.
  const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  return runtime.isEmpty() ? QDir::tempPath() : runtime;
}
}  // namespace

QString InstanceGuard::DefaultName() { return QStringLiteral("norvane-instance-%1").arg(::getuid()); }

QString InstanceGuard::LockFilePath(const QString& name) {
  return RuntimeFolder() + QLatin1Char('/') + name + QStringLiteral(".lock");
}

InstanceGuard::InstanceGuard(const QString& name, QObject* parent) : QObject(parent), m_lock(LockFilePath(name)) {
  // The lock is held for as long as the program runs, so its age says nothing:
  // only a holder whose process is gone makes it stale.
  m_lock.setStaleLockTime(0);
  const QDeadlineTimer deadline(kFindFirstMs);
  for (;;) {
    if (m_lock.tryLock()) {
      BecomeFirst(name);
      return;
    }
    m_first.connectToServer(name);
    if (m_first.waitForConnected(kConnectTimeoutMs)) {
      m_alreadyRunning = true;
      return;
    }
    if (m_lock.error() != QLockFile::LockFailedError) {
      // No lock file can be made here: the socket alone decides, as it did before the lock.
      qWarning("norvane: cannot create %s", qPrintable(m_lock.fileName()));
      BecomeFirst(name);
      return;
    }
    // The holder may not be listening yet, or may have ended and let the lock go.
    if (deadline.hasExpired()) break;
    QThread::msleep(kRetryPauseMs);
  }
  qWarning("norvane: the instance holding %s does not answer", qPrintable(m_lock.fileName()));
  m_alreadyRunning = true;
}

void InstanceGuard::BecomeFirst(const QString& name) {
  // Whoever holds the lock owns the name, so a socket file under it is one a
  // crashed instance left behind.
  QLocalServer::removeServer(name);
  m_server.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&m_server, &QLocalServer::newConnection, this, &InstanceGuard::OnNewConnection);
  if (!m_server.listen(name)) {
    qWarning("norvane: cannot listen on %s: %s", qPrintable(name), qPrintable(m_server.errorString()));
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

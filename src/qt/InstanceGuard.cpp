#include "qt/InstanceGuard.h"

#include <unistd.h>

namespace norvane::qt {

namespace {
constexpr int kConnectTimeoutMs = 1000;
const QByteArray kRaiseRequest = "raise\n";
}  // namespace

QString InstanceGuard::DefaultName() {
  return QStringLiteral("norvane-instance-%1").arg(::getuid());
}

InstanceGuard::InstanceGuard(const QString& name, QObject* parent) : QObject(parent) {
  m_first.connectToServer(name);
  if (m_first.waitForConnected(kConnectTimeoutMs)) {
    m_alreadyRunning = true;
    return;
  }
  // Nobody answered: whatever socket file is there is stale.
  QLocalServer::removeServer(name);
  m_server.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&m_server, &QLocalServer::newConnection, this, &InstanceGuard::OnNewConnection);
  m_server.listen(name);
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

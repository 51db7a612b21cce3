// One running program per user. A lock file in the user's runtime folder decides
// which start is the first: the start that takes it removes a socket file left
// behind by a crashed instance and listens on a local socket beside the lock.
// Both live in a folder only this user may enter ($XDG_RUNTIME_DIR, or a private
// folder Qt or this class makes in the temporary folder), so nobody else's file
// can stand in for either. A start that cannot take the lock is a later one: it connects
// there (the first may not be listening yet, so it keeps trying for a while),
// asks the first to come to the front and ends. Two starts in the same moment
// cannot both become first, because only one of them can take the lock; a lock
// left by a crashed instance is taken over, because its process is gone.
#pragma once

#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QObject>
#include <QString>

namespace norvane::qt {

class InstanceGuard final : public QObject {
  Q_OBJECT
 public:
  explicit InstanceGuard(const QString& name, QObject* parent = nullptr);

  // The marker name for this user and program.
  static QString DefaultName();
  // The lock file and the socket for a marker name, in the private runtime
  // folder; empty when there is no such folder.
  static QString LockFilePath(const QString& name);
  static QString SocketPath(const QString& name);

  // True when another instance was found at start.
  bool IsAlreadyRunning() const { return m_alreadyRunning; }
  // Asks the instance found at start to bring its window to the front.
  void RaiseFirstInstance();

 signals:
  // A later start asked this instance to come to the front.
  void raiseRequested();

 private:
  void BecomeFirst(const QString& socketPath);
  void OnNewConnection();

  // Declared before the server, so it is released after the server has closed:
  // closing removes the socket file by name, which must never hit the socket of
  // the instance that takes the lock next.
  QLockFile m_lock;
  QLocalServer m_server;
  QLocalSocket m_first;
  bool m_alreadyRunning = false;
};

}  // namespace norvane::qt

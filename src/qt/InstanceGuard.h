// One running program per user: the first start listens on a local socket
// named after the user and the program; a later start finds it there, asks it
// to come to the front and ends. A socket file left by a crashed instance does
// not block a new start: nobody answers on it, so it is removed and reused.
#pragma once

#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QString>

namespace norvane::qt {

class InstanceGuard final : public QObject {
  Q_OBJECT
 public:
  explicit InstanceGuard(const QString& name, QObject* parent = nullptr);

  // The marker name for this user and program.
  static QString DefaultName();

  // True when another instance was found at start.
  bool IsAlreadyRunning() const { return m_alreadyRunning; }
  // Asks the instance found at start to bring its window to the front.
  void RaiseFirstInstance();

 signals:
  // A later start asked this instance to come to the front.
  void raiseRequested();

 private:
  void OnNewConnection();

  QLocalServer m_server;
  QLocalSocket m_first;
  bool m_alreadyRunning = false;
};

}  // namespace norvane::qt

// A temporary folder and a runtime folder (where the instance lock and socket
// live) of the test's own, so the instances a test starts never meet a real
// one, nor those of another test.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <optional>

#include "qt/InstanceGuard.h"

namespace norvane::testing {

// How long a started program may take to listen or to end: only a broken one takes it.
inline constexpr int kGenerousMs = 30000;

class InstanceFolders {
 public:
  InstanceFolders() {
    // Qt ignores a runtime folder that anyone but its owner may enter.
    QFile::setPermissions(m_runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  InstanceFolders(const InstanceFolders&) = delete;
  InstanceFolders& operator=(const InstanceFolders&) = delete;
  ~InstanceFolders() {
    if (!m_usedHere) return;
    Restore("TMPDIR", m_savedTmp);
    Restore("XDG_RUNTIME_DIR", m_savedRuntime);
  }

  bool IsValid() const { return m_tmp.isValid() && m_runtime.isValid(); }
  QString TempPath() const { return m_tmp.path(); }
  QString SocketPath() const {
    return m_runtime.path() + QLatin1Char('/') + qt::InstanceGuard::DefaultName() + QStringLiteral(".socket");
  }
  // Where a local socket of the bare name would be: the shared temporary folder.
  QString TempSocketPath() const { return m_tmp.path() + QLatin1Char('/') + qt::InstanceGuard::DefaultName(); }
  QString LockPath() const {
    return m_runtime.path() + QLatin1Char('/') + qt::InstanceGuard::DefaultName() + QStringLiteral(".lock");
  }

  // The process that holds the instance lock; 0 when nobody does.
  qint64 LockHolder() const {
    qint64 pid = 0;
    return QLockFile(LockPath()).getLockInfo(&pid, nullptr, nullptr) ? pid : 0;
  }
  // True when an instance listens on the socket.
  bool SomeoneListens() const {
    QLocalSocket probe;
    probe.connectToServer(SocketPath());
    const bool connected = probe.waitForConnected(1000);
    probe.abort();
    return connected;
  }

  // The environment of a program started by the test.
  QProcessEnvironment ProgramEnvironment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), m_tmp.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    return environment;
  }

  // Points the guards made in the test itself here, until this object goes.
  void UseInThisProcess() {
    if (!m_usedHere) {
      m_savedTmp = Saved("TMPDIR");
      m_savedRuntime = Saved("XDG_RUNTIME_DIR");
      m_usedHere = true;
    }
    qputenv("TMPDIR", m_tmp.path().toUtf8());
    qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
  }

 private:
  static std::optional<QByteArray> Saved(const char* name) {
    if (!qEnvironmentVariableIsSet(name)) return std::nullopt;
    return qgetenv(name);
  }
  static void Restore(const char* name, const std::optional<QByteArray>& saved) {
    if (saved) {
      qputenv(name, *saved);
    } else {
      qunsetenv(name);
    }
  }

  QTemporaryDir m_tmp;
  QTemporaryDir m_runtime;
  bool m_usedHere = false;
  std::optional<QByteArray> m_savedTmp;
  std::optional<QByteArray> m_savedRuntime;
};

}  // namespace norvane::testing

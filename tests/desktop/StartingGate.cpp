#include "StartingGate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

namespace norvane::testing {

namespace {
// The offscreen platform's own defaults: one screen of 800 by 800.
constexpr char kScreenSettings[] = R"({"screens": [{"name": "offscreen", "width": 800, "height": 800}]})";
}  // namespace

StartingGate::StartingGate(const QString& folder, int programs) : m_writers(programs) {
  for (int i = 0; i < programs; ++i) {
    m_pipes.push_back(folder + QStringLiteral("/gate-%1").arg(i));
    m_valid = m_valid && ::mkfifo(QFile::encodeName(m_pipes.back()).constData(), 0600) == 0;
  }
}

QString StartingGate::PlatformFor(int index) const {
  return QStringLiteral("offscreen:configfile=") + m_pipes.at(index);
}

bool StartingGate::AllWaiting() {
  bool all = true;
  for (std::size_t i = 0; i < m_pipes.size(); ++i) {
    // Opening the writing end without waiting fails (ENXIO) while nobody reads.
    if (!m_writers[i]) {
      const QByteArray path = QFile::encodeName(m_pipes[i]);
      m_writers[i].Reset(::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    }
    all = all && m_writers[i].IsOpen();
  }
  return all;
}

bool StartingGate::Open() {
  // The settings are far below the pipe's capacity, so each write is whole.
  constexpr ssize_t kLength = sizeof kScreenSettings - 1;
  bool all = true;
  for (UniqueFd& writer : m_writers) {
    all = all && writer && ::write(writer.Get(), kScreenSettings, kLength) == kLength;
  }
  for (UniqueFd& writer : m_writers) writer.Reset();
  return all;
}

}  // namespace norvane::testing

#include "Session.h"

#include <iostream>

#include "TerminalText.h"
#include "base/DisplayText.h"
#include "update/DebugOutput.h"

namespace norvane::cli {

namespace {

CBrellUpdater::Debug TraceSink(bool verbose) {
  if (!verbose) return nullptr;
  if (!StderrIsTerminal()) return DebugOutput;
  return [](std::string_view text) { DebugOutput(EscapeLinesForDisplay(text)); };
}

// A message of the core on standard error, escaped for a terminal (it can
// carry a camera's text or a file name).
void Tell(const Error& error) { std::cerr << "norvane-cli: " << ForStderr(error.Message()) << "\n"; }

}  // namespace

Session::Session(const NetworkSettings& settings, const UpdateTimeouts& timeouts, bool verbose)
    : m_transport(m_loop, settings),
      m_updates(settings.progressPort, timeouts, TraceSink(verbose)),
      m_session({m_loop, m_transport, m_updates}) {
  m_connections += m_session.events.failed.Connect(Tell);
  // A script waits for nobody: the first search goes out as a scan starts.
  ScanPeriods periods;
  periods.searchAtStart = true;
  m_session.Scan().SetPeriods(periods);
}

bool Session::Start() {
  if (const Status opened = m_session.Open(); !opened) {
    Tell(opened.GetError());
    return false;
  }
  return true;
}

}  // namespace norvane::cli

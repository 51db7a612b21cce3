#include "Session.h"

#include "base/DisplayText.h"
#include "update/DebugOutput.h"

namespace norvane::cli {

namespace {

CBrellUpdater::Debug TraceSink(bool verbose) {
  if (!verbose) return nullptr;
  if (!StderrIsTerminal()) return DebugOutput;
  return [](std::string_view text) { DebugOutput(EscapeLinesForDisplay(text)); };
}

}  // namespace

Session::Session(const NetworkSettings& settings, const UpdateTimeouts& timeouts, bool verbose)
    : m_transport(m_loop, settings),
      m_updates(settings.progressPort, timeouts, TraceSink(verbose)),
      m_dlg({m_loop, m_transport, m_view, m_messages, m_dialogs, m_desktop, m_updates}) {}

Session::~Session() { m_dlg.OnDestroy(); }

bool Session::Start() { return m_dlg.OnInitDialog(); }

}  // namespace norvane::cli

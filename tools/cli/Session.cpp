#include "Session.h"

#include <algorithm>

#include "update/DebugOutput.h"

namespace norvane::cli {

namespace {
constexpr std::chrono::milliseconds kClosingGrace{5000};  // the scan's closing second, with room
}

Session::Session(const NetworkSettings& settings, const UpdateTimeouts& timeouts, bool verbose)
    : m_transport(m_loop, m_messages, settings),
      m_updates(settings.progressPort, timeouts, verbose ? CBrellUpdater::Debug(DebugOutput) : nullptr),
      m_dlg({m_loop, m_transport, m_view, m_messages, m_dialogs, m_desktop, m_updates}) {}

Session::~Session() { m_dlg.OnDestroy(); }

bool Session::Start() { return m_dlg.OnInitDialog(); }

bool Session::RunUntil(std::chrono::milliseconds limit, const std::function<bool()>& done) {
  return m_loop.RunUntil(done, limit);
}

void Session::FinishRunningScan(std::chrono::milliseconds limit, const std::function<bool()>& done) {
  RunUntil(limit, [&] { return done() || !m_dlg.IsScanning(); });
  if (m_dlg.IsScanning()) m_dlg.OnCommandButton(IDC_START_SCAN);  // STOP
  // Stopping keeps listening one more second before the receive side closes.
  RunUntil(kClosingGrace, [&] { return !m_dlg.IsScanning() && m_view.IsEnabled(IDC_START_SCAN); });
}

bool Session::Scan(std::chrono::milliseconds limit, const std::function<bool()>& done) {
  m_dlg.OnCommandButton(IDC_START_SCAN);
  if (!m_dlg.IsScanning()) return false;
  FinishRunningScan(limit, done);
  return true;
}

const CameraRow* Session::Find(const MacBytes& mac) const {
  const CameraTable& table = m_dlg.Table();
  for (int i = 0; i < table.RowCount(); ++i) {
    if (table.Row(i).packet.Get(fields::macAddr) == mac) return &table.Row(i);
  }
  return nullptr;
}

void Session::SelectInOrder(const std::vector<MacBytes>& macs) {
  auto rank = [&](const CameraRow& row) {
    const auto it = std::find(macs.begin(), macs.end(), row.packet.Get(fields::macAddr));
    return static_cast<std::size_t>(it - macs.begin());  // macs.size() for cameras not named
  };
  CameraTable& table = m_dlg.Table();
  table.Sort([&](const CameraRow& a, const CameraRow& b) { return rank(a) < rank(b); });
  for (int i = 0; i < table.RowCount(); ++i) table.SetSelected(i, rank(table.Row(i)) < macs.size());
}

}  // namespace norvane::cli

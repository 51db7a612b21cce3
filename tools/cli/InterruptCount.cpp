#include "InterruptCount.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <iterator>

namespace norvane::cli {

namespace {

// SIGINT first: a Ctrl+C-only count installs just that one.
constexpr int kCountedSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kSignalKinds = static_cast<int>(std::size(kCountedSignals));

// Touched by the handler, on whichever thread the signal reaches: lock-free
// atomics only, which a handler may use.
static_assert(std::atomic<int>::is_always_lock_free);
std::atomic<int> g_signalCount{0};
std::atomic<int> g_firstSignal{0};
std::atomic<int> g_countedInstalled{0};
std::atomic<int> g_countWakeFd{-1};
struct sigaction g_countActionsBefore[kSignalKinds] = {};
struct sigaction g_pipeActionBefore {};

void OnCountedSignal(int signal) {
  const int savedErrno = errno;
  int none = 0;
  g_firstSignal.compare_exchange_strong(none, signal);
  // After the second, the next one is not asked for: it ends the program at once.
  if (g_signalCount.fetch_add(1) + 1 >= 2) {
    for (int i = 0; i < g_countedInstalled.load(); ++i) ::signal(kCountedSignals[i], SIG_DFL);
  }
  if (const int fd = g_countWakeFd.load(); fd >= 0) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(fd, &one, sizeof one);
  }
  errno = savedErrno;
}

}  // namespace

InterruptCount::InterruptCount(Signals signals, PollEventLoop* loop, std::function<void()> onSignal)
    : m_loop(loop),
      m_onSignal(std::move(onSignal)),
      m_wake(loop != nullptr ? ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK) : -1),
      m_installed(signals == Signals::kCtrlCAndStops ? kSignalKinds : 1) {
  g_signalCount = 0;
  g_firstSignal = 0;
  g_countedInstalled = m_installed;
  g_countWakeFd = m_wake ? m_wake.Get() : -1;
  if (m_wake) {
    m_loop->WatchReadable(m_wake.Get(), [this] {
      std::uint64_t count = 0;
      [[maybe_unused]] const ssize_t n = ::read(m_wake.Get(), &count, sizeof count);
      if (m_onSignal) m_onSignal();
    });
  }
  struct sigaction action {};
  action.sa_handler = OnCountedSignal;
  // One handler at a time: the signals counted wait for each other.
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < m_installed; ++i) sigaddset(&action.sa_mask, kCountedSignals[i]);
  // No SA_RESTART: a wait in poll() returns at once and the command looks at the count.
  action.sa_flags = 0;
  for (int i = 0; i < m_installed; ++i) ::sigaction(kCountedSignals[i], &action, &g_countActionsBefore[i]);
  if (signals == Signals::kCtrlCAndStops) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &g_pipeActionBefore);
  }
}

InterruptCount::~InterruptCount() {
  for (int i = 0; i < m_installed; ++i) ::sigaction(kCountedSignals[i], &g_countActionsBefore[i], nullptr);
  if (m_installed == kSignalKinds) ::sigaction(SIGPIPE, &g_pipeActionBefore, nullptr);
  g_countedInstalled = 0;
  g_countWakeFd = -1;
  if (m_wake) m_loop->Unwatch(m_wake.Get());
}

int InterruptCount::Count() const { return g_signalCount.load(); }

int InterruptCount::FirstSignal() const { return g_firstSignal.load(); }

bool InterruptCount::ByCtrlC() const { return FirstSignal() == SIGINT; }

const char* InterruptCount::FirstSignalName() const {
  switch (FirstSignal()) {
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "Ctrl+C";
  }
}

int InterruptCount::ExitStatus() const { return 128 + (FirstSignal() != 0 ? FirstSignal() : SIGINT); }

}  // namespace norvane::cli

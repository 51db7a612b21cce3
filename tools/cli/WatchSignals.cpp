/*
 * Turns signals into two flags the watch loop polls, and an eventfd write that wakes its wait. The
 * handler reaches its state through globals, so one WatchSignals may live at a time. A stop stays
 * noted until the next object is made; a reopen is cleared by the call that takes it.
 */
#include "WatchSignals.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>

namespace norvane::cli {

namespace {

volatile std::sig_atomic_t g_stop = 0;
volatile std::sig_atomic_t g_reopen = 0;
volatile std::sig_atomic_t g_wakeFd = -1;
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
struct sigaction g_actionsBefore[std::size(kSignals)] = {};

void OnSignal(int signal) {
  if (signal == SIGHUP) {
    g_reopen = 1;
  } else {
    g_stop = 1;
  }
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = ::write(g_wakeFd, &one, sizeof one);
}

}  // namespace

WatchSignals::WatchSignals(PollEventLoop& loop) : m_loop(loop), m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  g_stop = 0;
  g_reopen = 0;
  g_wakeFd = m_wake.Get();
  if (m_wake) {
    m_loop.WatchReadable(m_wake.Get(), [this] {
      // Reading sets the eventfd's counter back to 0; left readable, it would end the next wait at
      // once.
      std::uint64_t count = 0;
      [[maybe_unused]] const ssize_t n = ::read(m_wake.Get(), &count, sizeof count);
    });
  }
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a wait in poll() returns and the watch looks at the flags.
  action.sa_flags = 0;
  for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &action, &g_actionsBefore[i]);
}

WatchSignals::~WatchSignals() {
  // The old handlers return first, so OnSignal no longer runs when the descriptor goes away.
  for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &g_actionsBefore[i], nullptr);
  g_wakeFd = -1;
  if (m_wake) m_loop.Unwatch(m_wake.Get());
}

bool WatchSignals::StopAsked() const { return g_stop != 0; }

bool WatchSignals::TakeReopen() {
  if (g_reopen == 0) return false;
  // A SIGHUP landing just before this is merged with the one already noted: the caller reopens
  // after it.
  g_reopen = 0;
  return true;
}

}  // namespace norvane::cli

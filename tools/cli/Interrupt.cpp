#include "Interrupt.h"

#include <csignal>

namespace norvane::cli {

namespace {

volatile std::sig_atomic_t g_interrupts = 0;
struct sigaction g_actionBefore {};

void OnInterrupt(int /*signal*/) {
  g_interrupts = g_interrupts + 1;
  // The third one is not asked for: it ends the program as Ctrl+C always does.
  if (g_interrupts >= 2) ::signal(SIGINT, SIG_DFL);
}

}  // namespace

InterruptCount::InterruptCount() {
  g_interrupts = 0;
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a wait in poll() returns at once and the command looks at the count.
  action.sa_flags = 0;
  ::sigaction(SIGINT, &action, &g_actionBefore);
}

InterruptCount::~InterruptCount() { ::sigaction(SIGINT, &g_actionBefore, nullptr); }

int InterruptCount::Count() const { return static_cast<int>(g_interrupts); }

}  // namespace norvane::cli

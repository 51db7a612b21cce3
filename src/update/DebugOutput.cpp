#include "update/DebugOutput.h"

#include <unistd.h>

#include <cerrno>
#include <mutex>

namespace norvane {

void DebugOutput(std::string_view text) {
  // An uploader hands over the texts of many chunks at once, more than one
  // write may take; the lock keeps the texts of different uploader threads
  // from interleaving.
  static std::mutex writing;
  std::lock_guard lock(writing);
  while (!text.empty()) {
    const ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nowhere to trace to: the update goes on without it
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace norvane

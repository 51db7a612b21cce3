#include "update/DebugOutput.h"

#include <unistd.h>

namespace norvane {

void DebugOutput(std::string_view text) {
  // One write per text, so texts of different uploader threads do not interleave.
  [[maybe_unused]] ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
}

}  // namespace norvane

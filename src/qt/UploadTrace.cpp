/*
 * Settles from the arguments and the environment whether tracing is wanted, then turns that answer
 * into the function that takes the trace text.
 */
#include "qt/UploadTrace.h"

#include <unistd.h>

#include <string_view>

#include "base/DisplayText.h"
#include "update/DebugOutput.h"

namespace norvane::qt {

bool UploadTraceAsked(int argc, const char* const* argv, const char* environmentValue) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "-v" || option == "--verbose") return true;
  }
  if (environmentValue == nullptr) return false;
  const std::string_view value = environmentValue;
  // The match is exact and case-sensitive, so "No" or "false" still turns the trace on.
  return !value.empty() && value != "0" && value != "no";
}

CBrellUpdater::Debug UploadTraceSink(bool asked) {
  if (!asked) return nullptr;
  // Checked once, when the sink is chosen; a redirected stream gets the text unescaped.
  if (::isatty(STDERR_FILENO) == 0) return DebugOutput;
  return [](std::string_view text) { DebugOutput(EscapeLinesForDisplay(text)); };
}

}  // namespace norvane::qt

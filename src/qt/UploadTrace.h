// Whether the window writes the uploader's trace (each chunk sent, each
// progress byte heard: "buf[0]->[3]") on standard error. An operator who
// started the window from a terminal sees none of it unless asked, with -v
// (--verbose) or NORVANE_VERBOSE=1 in the environment.
#pragma once

#include "update/BrellUpdater.h"

namespace norvane::qt {

// Asked for by -v or --verbose among `argv`, or by `environmentValue` (the
// value of NORVANE_VERBOSE, null when unset) other than "", "0" or "no".
bool UploadTraceAsked(int argc, const char* const* argv, const char* environmentValue);

// The trace's sink: none when not asked; else standard error, escaped when
// that is a terminal (a trace quotes the cameras' answers).
CBrellUpdater::Debug UploadTraceSink(bool asked);

}  // namespace norvane::qt

// Writing a file so that it is never seen half written: a reader, or the file
// after a crash or a full disk, holds either the old contents or the new.
#pragma once

#include <string>
#include <string_view>

#include "base/Result.h"

namespace norvane {

// Writes `contents` to a new temporary file in the folder of `path`, flushes
// it to the disk and renames it over `path`. The file gets the mode a newly
// made file gets (0666 less the umask, so 0644 as a rule). On any failure the
// temporary file is removed, `path` is left as it was, and the error
// (kFileWrite) names `path` with the system's reason.
Status WriteFileAtomically(const std::string& path, std::string_view contents);

}  // namespace norvane

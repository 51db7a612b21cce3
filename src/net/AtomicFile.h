// Writing a file so that it is never seen half written: a reader, or the file
// after a crash or a full disk, holds either the old contents or the new.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/Result.h"

namespace norvane {

// Writes `contents` to a new temporary file in the folder of `path`, flushes
// it to the disk and renames it over `path`. The file gets the mode a newly
// made file gets (0666 less the umask, so 0644 as a rule). A `path` that is a
// device, a pipe or a socket is refused rather than replaced. On any failure
// the temporary file is removed, `path` is left as it was, and the error
// (kFileWrite) names `path` with the system's reason.
Status WriteFileAtomically(const std::string& path, std::string_view contents);

// Whether WriteFileAtomically could write `path` now, checked before the work
// whose result it will hold: `path` is not a folder, nor a device, a pipe or
// a socket, and a temporary file can be made in its folder the same way the
// write makes it (it is removed at once).
// The error (kFileWrite) names `path` with the reason.
Status CheckFileWritable(const std::string& path);

class TemporaryFile;

// A file written as WriteFileAtomically writes it, whose room on the disk is
// taken before the work whose result it will hold: a full disk is then found
// before anything is done, not once it is done and its result has nowhere to
// go. Until Commit the room is a hidden placeholder next to the file; the file
// itself is left as it was, and the placeholder goes with this object.
class ReservedFile {
 public:
  ReservedFile();
  ReservedFile(const ReservedFile&) = delete;
  ReservedFile& operator=(const ReservedFile&) = delete;
  ~ReservedFile();

  // Refuses what CheckFileWritable refuses, and a disk without `size` bytes
  // free for `path` (kFileWrite, naming `path` with the reason).
  Status Reserve(const std::string& path, std::uint64_t size);
  bool Reserved() const;
  // Writes `contents` over the placeholder (contents longer than the room
  // taken need more room then), flushes it to the disk and renames it over
  // the file. Errors as WriteFileAtomically's.
  Status Commit(std::string_view contents);

 private:
  std::string m_path;
  std::unique_ptr<TemporaryFile> m_file;
};

}  // namespace norvane

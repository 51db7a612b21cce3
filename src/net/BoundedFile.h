// Reading a file the operator names (a list of cameras, an addressing plan, a
// baseline) whole, to a bound: a file larger than any such list is refused
// before it fills the memory, and the window never waits on a pipe.
#pragma once

#include <cstddef>
#include <string>

namespace norvane {

// What kind of file may be read: a window refuses anything but a regular
// file (a pipe or a device named by mistake would hold it up); a command line
// reads whatever it is given but a folder, a pipe such as `--from <(...)` or
// /dev/stdin among them.
enum class ReadableKinds { kRegularFileOnly, kAnythingButAFolder };

struct BoundedRead {
  enum class Problem {
    kNone,
    kCannotOpen,       // the system's reason in systemError
    kFolder,           // a folder, not a file
    kNotARegularFile,  // a pipe, a device or a socket where only a file is read
    kTooLarge,         // more than the bound
    kReadFailed,       // the system's reason in systemError
  };
  std::string text;  // the whole file when problem is kNone
  Problem problem = Problem::kNone;
  int systemError = 0;

  bool Ok() const { return problem == Problem::kNone; }
};

// The file at `path`, whole, when it holds at most `largest` bytes.
BoundedRead ReadBoundedFile(const std::string& path, std::size_t largest, ReadableKinds kinds);
// What an open descriptor (standard input, say) holds until its end, to the
// same bound; the descriptor stays open.
BoundedRead ReadBoundedDescriptor(int fd, std::size_t largest);

}  // namespace norvane

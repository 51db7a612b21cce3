/*
 * Reads a file or an open descriptor whole into a string, up to a byte bound, and returns failures
 * as values. The path version checks the opened file's kind and size, then hands its descriptor to
 * the reading loop, which enforces the bound itself.
 */
#include "net/BoundedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "net/UniqueFd.h"

namespace norvane {

namespace {

// Starts from a fresh result, so text read before a failure is dropped.
BoundedRead Failed(BoundedRead::Problem problem, int systemError = 0) {
  BoundedRead read;
  read.problem = problem;
  read.systemError = systemError;
  return read;
}

}  // namespace

BoundedRead ReadBoundedDescriptor(int fd, std::size_t largest) {
  BoundedRead read;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Failed(BoundedRead::Problem::kReadFailed, errno);
    if (n == 0) return read;
    read.text.append(buffer, static_cast<std::size_t>(n));
    // With a bound of 100, 100 bytes pass and 101 are refused.
    if (read.text.size() > largest) return Failed(BoundedRead::Problem::kTooLarge);
  }
}

BoundedRead ReadBoundedFile(const std::string& path, std::size_t largest, ReadableKinds kinds) {
  // Opened without waiting where only a file is read: a pipe named by
  // mistake is refused at once, not read when a writer comes.
  const int flags = O_RDONLY | O_CLOEXEC | (kinds == ReadableKinds::kRegularFileOnly ? O_NONBLOCK : 0);
  const UniqueFd file(::open(path.c_str(), flags));
  if (!file) {
    if (errno == EISDIR) return Failed(BoundedRead::Problem::kFolder);
    return Failed(BoundedRead::Problem::kCannotOpen, errno);
  }
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0) return Failed(BoundedRead::Problem::kCannotOpen, errno);
  // Opening a folder read-only succeeds on Linux, so it is caught here.
  if (S_ISDIR(info.st_mode)) return Failed(BoundedRead::Problem::kFolder);
  const bool regular = S_ISREG(info.st_mode);
  if (!regular && kinds == ReadableKinds::kRegularFileOnly) return Failed(BoundedRead::Problem::kNotARegularFile);
  // Spares reading a file already too large; one that grows later is caught while reading.
  if (regular && static_cast<std::size_t>(info.st_size) > largest) return Failed(BoundedRead::Problem::kTooLarge);
  return ReadBoundedDescriptor(file.Get(), largest);
}

}  // namespace norvane

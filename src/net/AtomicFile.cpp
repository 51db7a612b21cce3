#include "net/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>

#include "net/UniqueFd.h"

namespace norvane {

// A file made next to its target under a hidden unique name, removed again
// unless it was renamed over the target.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& target) {
    const std::size_t nameAt = target.rfind('/') + 1;  // 0 for a name without a folder
    m_path = target.substr(0, nameAt) + "." + target.substr(nameAt) + ".XXXXXX";
    m_fd = UniqueFd(::mkostemp(m_path.data(), O_CLOEXEC));
    if (!m_fd) m_path.clear();
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    m_fd.Reset();
    if (!m_path.empty()) ::unlink(m_path.c_str());
  }

  bool Made() const { return m_fd.IsOpen(); }
  int Fd() const { return m_fd.Get(); }

  // Closes the file, reporting what close() says (a write the disk refused may
  // show only here). Returns 0 or an errno value.
  int Close() { return ::close(m_fd.Release()) == 0 ? 0 : errno; }

  // Renames the closed file to `target`. Returns 0 or an errno value.
  int RenameTo(const std::string& target) {
    if (::rename(m_path.c_str(), target.c_str()) != 0) return errno;
    m_path.clear();
    return 0;
  }

 private:
  std::string m_path;
  UniqueFd m_fd;
};

namespace {

// The process's umask. umask() can only be read by setting it, which would
// race with other threads making files, so it is read from /proc.
mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
  }
  return 022;  // kernels before 4.7 do not say; the usual value
}

// Writes all of `contents`. Returns 0 or an errno value.
int WriteAll(int fd, std::string_view contents) {
  while (!contents.empty()) {
    const ssize_t written = ::write(fd, contents.data(), contents.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return errno;
    contents.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

// Makes the rename itself last through a crash. The new file is in place by
// now, so a failure here is not reported as a failure to write it.
void FlushFolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd) ::fsync(fd.Get());
}

// What is at `path` for a rename over it. A rename replaces a device or a pipe
// for every program that uses it (/dev/null, when run as root); a symbolic
// link is replaced itself, whatever it points to.
enum class Target { kReplaceable, kFolder, kNotARegularFile };

Target TargetAt(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)) return Target::kReplaceable;
  return S_ISDIR(info.st_mode) ? Target::kFolder : Target::kNotARegularFile;
}

Error NotARegularFile(const std::string& path) {
  return MakeError(ErrorCode::kFileWrite, "Cannot write the file", path + ": it is not a regular file");
}

}  // namespace

Status WriteFileAtomically(const std::string& path, std::string_view contents) {
  auto failed = [&](int error) -> Status {
    return SystemError(ErrorCode::kFileWrite, "Cannot write the file", error, path);
  };
  // A folder is left to the rename, which refuses it with the system's reason.
  // A name ending in a slash can only be a folder; what the rename says of it
  // differs between kernels ("Not a directory", "Directory not empty"), so it
  // is refused here as the folder itself would be.
  if (!path.empty() && path.back() == '/') return failed(EISDIR);
  if (TargetAt(path) == Target::kNotARegularFile) return NotARegularFile(path);
  TemporaryFile file(path);
  if (!file.Made()) return failed(errno);
  if (::fchmod(file.Fd(), 0666 & ~CurrentUmask()) != 0) return failed(errno);
  if (const int error = WriteAll(file.Fd(), contents)) return failed(error);
  if (::fsync(file.Fd()) != 0) return failed(errno);
  if (const int error = file.Close()) return failed(error);
  if (const int error = file.RenameTo(path)) return failed(error);
  FlushFolderOf(path);
  return {};
}

Status CheckFileWritable(const std::string& path) {
  if (path.empty()) return MakeError(ErrorCode::kFileWrite, "Cannot write the file", "no file was named");
  if (path.back() == '/')
    return MakeError(ErrorCode::kFileWrite, "Cannot write the file", path + ": it names a folder");
  switch (TargetAt(path)) {
    case Target::kReplaceable: break;
    case Target::kFolder: return MakeError(ErrorCode::kFileWrite, "Cannot write the file", path + ": it is a folder");
    case Target::kNotARegularFile: return NotARegularFile(path);
  }
  const TemporaryFile file(path);
  if (!file.Made()) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    return SystemError(ErrorCode::kFileWrite, "Cannot write the file", errno,
                       path + ": no file can be made in " + folder);
  }
  return {};
}

ReservedFile::ReservedFile() = default;
ReservedFile::~ReservedFile() = default;

bool ReservedFile::Reserved() const { return m_file != nullptr; }

Status ReservedFile::Reserve(const std::string& path, std::uint64_t size) {
  m_file.reset();
  if (Status writable = CheckFileWritable(path); !writable) return writable;
  auto file = std::make_unique<TemporaryFile>(path);
  if (!file->Made()) return SystemError(ErrorCode::kFileWrite, "Cannot write the file", errno, path);
  if (::fchmod(file->Fd(), 0666 & ~CurrentUmask()) != 0) {
    return SystemError(ErrorCode::kFileWrite, "Cannot write the file", errno, path);
  }
  // posix_fallocate writes the blocks itself where a file system cannot
  // allocate them without writing; either way they are taken now.
  if (size > 0) {
    if (const int error = ::posix_fallocate(file->Fd(), 0, static_cast<off_t>(size)); error != 0) {
      return SystemError(ErrorCode::kFileWrite, "Cannot write the file", error,
                         path + ": no room for its " + std::to_string(size) + " bytes");
    }
  }
  m_path = path;
  m_file = std::move(file);
  return {};
}

Status ReservedFile::Commit(std::string_view contents) {
  if (m_file == nullptr) return MakeError(ErrorCode::kFileWrite, "Cannot write the file", "no file was reserved");
  auto failed = [&](int error) -> Status {
    return SystemError(ErrorCode::kFileWrite, "Cannot write the file", error, m_path);
  };
  const std::unique_ptr<TemporaryFile> file = std::move(m_file);
  // Written over the placeholder from its start; what is left of it after
  // the contents is cut off, which only gives room back.
  if (::lseek(file->Fd(), 0, SEEK_SET) != 0) return failed(errno);
  if (const int error = WriteAll(file->Fd(), contents)) return failed(error);
  if (::ftruncate(file->Fd(), static_cast<off_t>(contents.size())) != 0) return failed(errno);
  if (::fsync(file->Fd()) != 0) return failed(errno);
  if (const int error = file->Close()) return failed(error);
  if (const int error = file->RenameTo(m_path)) return failed(error);
  FlushFolderOf(m_path);
  return {};
}

}  // namespace norvane

/*
 * Appends hash-chained JSON lines to a file that several processes may share, and reads them back
 * to list or check them. Opening and appending both take the file lock first, then let RepairTail
 * settle the end of the file and find the hash the next line must name; WriteLine stamps the
 * record and writes it. That hash is read from the file again for each append, since another
 * process may have added lines in between. Hashes cover a line without its line end, which is also
 * how ReadLines returns it.
 */
#include "inventory/AuditLog.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace norvane {

namespace {

Error AuditFailure(const std::string& path, const std::string& what, int systemError) {
  return SystemError(ErrorCode::kFileWrite, "The audit log " + path + " " + what, systemError);
}

// Holds the exclusive lock on the log while it lives.
class FileLock {
 public:
  explicit FileLock(int fd) : m_fd(fd) {
    // A signal can interrupt the wait for the lock, so EINTR alone repeats the call. Any other
    // error stays in m_error, and the caller has to check Error() before it touches the file.
    while ((m_error = ::flock(m_fd, LOCK_EX) == 0 ? 0 : errno) == EINTR) {
    }
  }
  ~FileLock() {
    if (m_error == 0) ::flock(m_fd, LOCK_UN);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  int Error() const { return m_error; }

 private:
  int m_fd;
  int m_error = 0;
};

// Reads exactly size bytes or fails. pread may return fewer, so the loop goes on from where it
// stopped; reaching the end of the file early counts as a failure.
bool ReadAt(int fd, char* into, std::size_t size, off_t at) {
  while (size > 0) {
    const ssize_t got = ::pread(fd, into, size, at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    into += got;
    size -= static_cast<std::size_t>(got);
    at += got;
  }
  return true;
}

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

// Where the last line end of the file's first `size` bytes is; -1 when none.
off_t LastLineEnd(int fd, off_t size) {
  constexpr off_t kChunk = 4096;
  char buffer[kChunk];
  // Searches backwards in chunks, so a long log costs only the reading of its tail. For a size of
  // 10000 the first chunk covers bytes 5904 to 9999, the next 1808 to 5903 and the last 0 to 1807.
  for (off_t end = size; end > 0;) {
    const off_t start = end > kChunk ? end - kChunk : 0;
    // -2 tells a failed read apart from -1, which means that no line end was found.
    if (!ReadAt(fd, buffer, static_cast<std::size_t>(end - start), start)) return -2;
    for (off_t at = end - 1; at >= start; --at) {
      if (buffer[at - start] == '\n') return at;
    }
    end = start;
  }
  return -1;
}

// The byte at from is included and the one at to is not; equal ends give an empty text with ok
// true.
std::string ReadRange(int fd, off_t from, off_t to, bool& ok) {
  std::string bytes(static_cast<std::size_t>(to - from), '\0');
  ok = ReadAt(fd, bytes.data(), bytes.size(), from);
  return bytes;
}

std::string NewRunId() {
  unsigned char random[16] = {};
  if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
    // No randomness: the time and process id keep runs apart well enough.
    const auto seed = static_cast<unsigned long long>(std::time(nullptr)) ^
                      (static_cast<unsigned long long>(::getpid()) << 32);
    // The seed fills eight bytes, so in this case the second half of the id repeats the first.
    for (std::size_t i = 0; i < sizeof random; ++i) random[i] = static_cast<unsigned char>(seed >> (8 * (i % 8)));
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string id;
  for (unsigned char byte : random) {
    id += kDigits[byte >> 4];
    id += kDigits[byte & 0xF];
  }
  return id;
}

}  // namespace

std::string DefaultAuditPath(const std::string& inventoryPath) {
  const std::filesystem::path folder = std::filesystem::path(inventoryPath).parent_path();
  // A bare file name has no parent path, and the log then goes into the working directory.
  return (folder.empty() ? std::filesystem::path("audit.jsonl") : folder / "audit.jsonl").string();
}

AuditActor ProcessActor(const std::string& via) {
  AuditActor actor;
  actor.uid = static_cast<std::int64_t>(::getuid());
  passwd entry{};
  passwd* found = nullptr;
  char buffer[4096];
  // The entry's strings live in buffer, so the name is copied out before this function returns. A
  // uid without an account entry falls back to $USER, and without that the user stays empty.
  if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr) {
    actor.user = found->pw_name;
  } else if (const char* name = std::getenv("USER"); name != nullptr) {
    actor.user = name;
  }
  char host[256] = {};
  // The last byte is never offered to gethostname, so the text stays terminated even when a long
  // name is cut.
  if (::gethostname(host, sizeof host - 1) == 0) actor.host = host;
  actor.via = via;
  if (const char* task = std::getenv("NORVANE_ANSIBLE_TASK"); task != nullptr && via == "cli") {
    actor.via = "ansible";
    actor.task = task;
  }
  return actor;
}

AuditLog::AuditLog(std::string path, UniqueFd fd, AuditActor actor, std::string version)
    : m_path(std::move(path)),
      m_fd(std::move(fd)),
      m_actor(std::move(actor)),
      m_version(std::move(version)),
      m_runId(NewRunId()),
      // Under systemd standard error goes to the journal, which then gets each record too.
      m_stderr(std::getenv("JOURNAL_STREAM") != nullptr) {}

Result<AuditLog> AuditLog::Open(const std::string& path, AuditActor actor, std::string version) {
  std::error_code ignored;
  if (const auto folder = std::filesystem::path(path).parent_path(); !folder.empty()) {
    // An error here is dropped because open then fails on the missing folder and reports it.
    std::filesystem::create_directories(folder, ignored);
  }
  // Read access is needed too, as RepairTail reads the tail through this same descriptor.
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0640));
  if (!fd) return AuditFailure(path, "cannot be opened", errno);
  AuditLog log(path, std::move(fd), std::move(actor), std::move(version));
  // The lock keeps the descriptor's number, so it can still unlock after log has been moved into
  // the result. On the error paths it goes before log does, while the descriptor is still open.
  const FileLock lock(log.m_fd.Get());
  if (lock.Error() != 0) return AuditFailure(path, "cannot be locked", lock.Error());
  std::string lastHash;
  // The hash found here is not kept; Append looks it up again under its own lock.
  if (Status repaired = log.RepairTail(lastHash); !repaired) return repaired.GetError();
  return log;
}

Status AuditLog::RepairTail(std::string& lastHash) {
  const int fd = m_fd.Get();
  struct stat info {};
  if (::fstat(fd, &info) != 0) return AuditFailure(m_path, "cannot be read", errno);
  const off_t size = info.st_size;
  const off_t lineEnd = LastLineEnd(fd, size);
  if (lineEnd == -2) return AuditFailure(m_path, "cannot be read", errno);
  // The last whole line: from the line end before it (or the start) to its own.
  bool ok = true;
  if (lineEnd < 0) {
    lastHash = AuditChainStart();
  } else {
    // With line ends at bytes 99 and 199, this search stops at 99 and bytes 100 to 198 are hashed.
    // When there is only one line the search gives -1 and the start is 0.
    const off_t start = LastLineEnd(fd, lineEnd) + 1;
    lastHash = Sha256Hex(ReadRange(fd, start, lineEnd, ok));
    if (!ok) return AuditFailure(m_path, "cannot be read", errno);
  }
  // Nothing follows the last line end, so there is nothing to repair. An empty file passes as
  // well, since -1 + 1 equals its size of 0.
  if (lineEnd + 1 == size) return {};
  // A torn last line: kept in the side file before it leaves the log.
  const std::string torn = ReadRange(fd, lineEnd + 1, size, ok);
  if (!ok) return AuditFailure(m_path, "cannot be read", errno);
  const std::string sidePath = m_path + ".torn";
  const UniqueFd side(::open(sidePath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0640));
  // The torn bytes must be on disk before the log is cut, or a crash between the two steps would
  // lose them. A crash after this step only means that the next repair adds them to the side file
  // a second time.
  if (!side || !WriteAll(side.Get(), torn + "\n") || ::fsync(side.Get()) != 0) {
    return AuditFailure(m_path, "has a torn last line that cannot be kept in " + sidePath, errno);
  }
  if (::ftruncate(fd, lineEnd + 1) != 0) return AuditFailure(m_path, "cannot be repaired", errno);
  AuditRecord repair;
  repair.action = "audit-repair";
  repair.outcome = "repaired";
  repair.settings = {
      {"torn_bytes", std::to_string(torn.size())}, {"torn_sha256", Sha256Hex(torn)}, {"kept_in", sidePath}};
  repair.reason = "a torn last line of " + std::to_string(torn.size()) + " byte(s), left by a crash, was moved to " +
                  sidePath;
  if (Status written = WriteLine(repair, lastHash); !written) return written;
  // WriteLine has filled in the time, sequence number and previous hash by now, so AuditLine gives
  // the same text that was written.
  lastHash = Sha256Hex(AuditLine(repair));
  return {};
}

Status AuditLog::WriteLine(AuditRecord& record, const std::string& prevHash) {
  record.ts = AuditTimestampNow();
  record.runId = m_runId;
  // Counted before the write, so a failed write still uses up its number. Repair records take
  // numbers from the same count.
  record.seq = ++m_seq;
  record.actor = m_actor;
  record.version = m_version;
  record.prevSha256 = prevHash;
  const std::string line = AuditLine(record) + "\n";
  // One write: a descriptor opened for appending puts it whole at the end.
  if (!WriteAll(m_fd.Get(), line) || ::fdatasync(m_fd.Get()) != 0) {
    // Also reached when only the sync failed; the line may then be in the file without being known
    // to be on disk.
    return AuditFailure(m_path, "cannot be written", errno);
  }
  // The result is ignored: a failed copy to standard error does not fail the append.
  if (m_stderr) WriteAll(STDERR_FILENO, line);
  return {};
}

Status AuditLog::Append(AuditRecord record) {
  const FileLock lock(m_fd.Get());
  if (lock.Error() != 0) return AuditFailure(m_path, "cannot be locked", lock.Error());
  std::string lastHash;
  // Checked at each append and not just at opening, because another process may have died in the
  // middle of a line since then.
  if (Status repaired = RepairTail(lastHash); !repaired) return repaired;
  return WriteLine(record, lastHash);
}

namespace {

// Each line of the file, without its line end; a torn last line too.
Result<std::vector<std::string>> ReadLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return SystemError(ErrorCode::kFileRead, "The audit log " + path + " cannot be read", errno);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(std::move(line));
  return lines;
}

}  // namespace

Result<std::vector<AuditRecord>> ReadAuditLog(const std::string& path) {
  Result<std::vector<std::string>> lines = ReadLines(path);
  if (!lines) return lines.GetError();
  std::vector<AuditRecord> records;
  for (const std::string& line : lines.Value()) {
    if (std::optional<AuditRecord> record = ParseAuditLine(line)) records.push_back(std::move(*record));
  }
  return records;
}

Result<std::size_t> VerifyAuditLog(const std::string& path) {
  Result<std::vector<std::string>> lines = ReadLines(path);
  if (!lines) return lines.GetError();
  std::string expected = AuditChainStart();
  std::size_t number = 0;
  for (const std::string& line : lines.Value()) {
    ++number;
    const std::optional<AuditRecord> record = ParseAuditLine(line);
    const std::string where = path + " line " + std::to_string(number);
    if (!record) return MakeError(ErrorCode::kMalformedFile, where + " is not an audit record");
    if (record->prevSha256 != expected) {
      return MakeError(ErrorCode::kMalformedFile,
                       where + " does not chain: it names " + record->prevSha256 + " as the line before it, which is " +
                           expected +
                           (number == 1 ? " for the first line"
                                        : "; line " + std::to_string(number - 1) + " or an earlier one was changed"));
    }
    expected = Sha256Hex(line);
  }
  return number;
}

}  // namespace norvane

#include "update/FirmwareImage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#include "net/UniqueFd.h"
#include "update/UploadRequest.h"

namespace norvane {

std::shared_ptr<const FirmwareImage> LoadFirmwareImage(const std::string& path) {
  UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file) return nullptr;
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
  constexpr auto kLimit = static_cast<off_t>(std::numeric_limits<std::int32_t>::max() - 2048);
  if (info.st_size > kLimit) return nullptr;

  auto image = std::make_shared<FirmwareImage>();
  image->fileName = std::string(FileNameOf(path));
  image->bytes.resize(static_cast<std::size_t>(info.st_size));
  std::size_t got = 0;
  while (got < image->bytes.size()) {
    const ssize_t n = ::read(file.Get(), image->bytes.data() + got, image->bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return nullptr;  // shrank or failed while being read
    got += static_cast<std::size_t>(n);
  }
  return image;
}

}  // namespace norvane

#include "update/FirmwareImage.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "net/UniqueFd.h"
#include "update/UploadRequest.h"

namespace norvane {

namespace {

Error BadImage(const std::string& path, const std::string& why, int systemError = 0) {
  return SystemError(ErrorCode::kBadImage, "The firmware image cannot be sent: " + why, systemError, path);
}

std::string Sha256Hex(const ImageBytes& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    // The high half comes first: byte 0xA7 becomes "a7".
    hex += kDigits[digest[i] >> 4];
    hex += kDigits[digest[i] & 0xf];
  }
  return hex;
}

}  // namespace

Result<std::shared_ptr<const FirmwareImage>> ReadFirmwareImage(const std::string& path) {
  // O_NONBLOCK keeps open from waiting for a writer when the path names a FIFO; the regular-file
  // check below then turns it away.
  UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!file) return BadImage(path, "it cannot be opened", errno);
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0) return BadImage(path, "it cannot be read", errno);
  if (!S_ISREG(info.st_mode)) return BadImage(path, "it is not a regular file");
  if (info.st_size == 0) return BadImage(path, "it is empty");
  const auto size = static_cast<std::uint64_t>(info.st_size);
  if (size > kMaxImageSize) return BadImage(path, "it is 2 GiB or larger (" + ImageSizeText(size) + ")");

  auto image = std::make_shared<FirmwareImage>();
  image->fileName = std::string(FileNameOf(path));
  // The length is fixed here: bytes appended to the file later are not read. The new elements are
  // uninitialised, so the loop must fill them all before the hash is taken.
  image->bytes.resize(static_cast<std::size_t>(size));
  std::size_t got = 0;
  while (got < image->bytes.size()) {
    const ssize_t n = ::read(file.Get(), image->bytes.data() + got, image->bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return BadImage(path, "it cannot be read", errno);
    if (n == 0) return BadImage(path, "it shrank while it was read");
    got += static_cast<std::size_t>(n);
  }
  image->sha256Hex = Sha256Hex(image->bytes);
  return std::shared_ptr<const FirmwareImage>(std::move(image));
}

std::string TextLikeReason(const FirmwareImage& image) {
  const ImageBytes& bytes = image.bytes;
  if (!bytes.empty() && bytes.front() == '<') return "it starts with \"<\", like a web page";
  const bool printable = std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t byte) {
    return (byte >= 0x20 && byte < 0x7f) || byte == '\t' || byte == '\n' || byte == '\r';
  });
  // all_of is true for an empty range, so emptiness is tested apart. One byte such as 0x00 or 0x80
  // makes printable false.
  return printable && !bytes.empty() ? "every byte of it is printable text" : std::string();
}

std::shared_ptr<const FirmwareImage> LoadFirmwareImage(const std::string& path) {
  Result<std::shared_ptr<const FirmwareImage>> image = ReadFirmwareImage(path);
  // The error and its reason are dropped here.
  return image ? *image : nullptr;
}

std::string ImageSizeText(std::uint64_t size) {
  char text[64];
  // 1572864 gives "1572864 bytes (1.5 MiB)".
  std::snprintf(text, sizeof text, "%llu bytes (%.1f MiB)", static_cast<unsigned long long>(size),
                static_cast<double>(size) / (1024.0 * 1024.0));
  return text;
}

}  // namespace norvane

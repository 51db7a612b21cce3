// A firmware image read once into memory and shared by every uploader of a
// batch, so ten cameras cost one image, not ten. It is checked before any
// camera is connected: a wrong file sent to a whole fleet is the costliest
// mistake an update can make.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/Result.h"
#include "update/ImageAllocator.h"

namespace norvane {

using ImageBytes = std::vector<std::uint8_t, ImageAllocator<std::uint8_t>>;

struct FirmwareImage {
  std::string fileName;  // the name alone, without its folders
  ImageBytes bytes;
  std::string sha256Hex;  // lower-case, 64 digits
};

// An upload counts its lengths in signed 32 bits: an image must stay below 2 GiB.
inline constexpr std::uint64_t kMaxImageSize = (std::uint64_t{1} << 31) - 2048;

// Reads and checks the image: an error (kBadImage, naming the file and why)
// when it cannot be opened or read, is not a regular file, is empty, or is
// 2 GiB or larger.
Result<std::shared_ptr<const FirmwareImage>> ReadFirmwareImage(const std::string& path);

// Why an image looks like text rather than firmware, or empty when it does not:
// a web page saved by mistake starts with "<"; a file of nothing but printable
// characters and line ends is no firmware either.
std::string TextLikeReason(const FirmwareImage& image);

// The same as ReadFirmwareImage, for callers that only need the image or nothing.
std::shared_ptr<const FirmwareImage> LoadFirmwareImage(const std::string& path);

// "8388608 bytes (8.0 MiB)".
std::string ImageSizeText(std::uint64_t size);

}  // namespace norvane

// A firmware image read once into memory and shared by every uploader of a
// batch, so ten cameras cost one image, not ten.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "update/ImageAllocator.h"

namespace norvane {

using ImageBytes = std::vector<std::uint8_t, ImageAllocator<std::uint8_t>>;

struct FirmwareImage {
  std::string fileName;  // the last component of the path
  ImageBytes bytes;
};

// Reads the whole file; nothing when it cannot be opened or read, or when it is
// too large for an upload (the request counts in signed 32-bit lengths).
std::shared_ptr<const FirmwareImage> LoadFirmwareImage(const std::string& path);

}  // namespace norvane

// MAC addresses as operators type them: either case, ':' or '-' between the
// six two-digit groups.
#pragma once

#include <optional>
#include <string_view>

#include "discovery/CameraPacket.h"

namespace norvane::cli {

std::optional<MacBytes> ParseMac(std::string_view text);

}  // namespace norvane::cli

// The lists of camera numbers the simulator's per-camera options take: 1-based,
// comma-separated ("1,3,10").
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvane::camsim {

// Parses `list` into 0-based indexes below `cameras`; on a malformed or
// out-of-range number, nothing, with the reason in `error`.
std::optional<std::vector<std::size_t>> ParseCameraList(std::string_view list, std::size_t cameras, std::string& error);

}  // namespace norvane::camsim

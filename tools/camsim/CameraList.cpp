/*
 * Cuts the list at its commas and turns each piece into an index, giving up at the first bad
 * piece.
 */
#include "CameraList.h"

#include <charconv>

namespace norvane::camsim {

std::optional<std::vector<std::size_t>> ParseCameraList(std::string_view list, std::size_t cameras,
                                                        std::string& error) {
  std::vector<std::size_t> indexes;
  while (true) {
    const std::size_t comma = list.find(',');
    const std::string_view item = list.substr(0, comma);
    unsigned long number = 0;
    const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), number);
    // std::from_chars skips no leading space and stops at the first non-digit, so the end check
    // turns down "3x". An empty list, or the trailing comma of "1,", leaves an empty item and
    // fails too.
    if (item.empty() || ec != std::errc{} || end != item.data() + item.size()) {
      error = "not a camera number: \"" + std::string(item) + "\"";
      return std::nullopt;
    }
    if (number < 1 || number > cameras) {
      error = "camera " + std::string(item) + " does not exist (there are " + std::to_string(cameras) + ")";
      return std::nullopt;
    }
    // Order and repeats are kept: "3,1,3" gives 2, 0, 2.
    indexes.push_back(number - 1);
    if (comma == std::string_view::npos) return indexes;
    list.remove_prefix(comma + 1);
  }
}

}  // namespace norvane::camsim

// Bytes as lower-case hexadecimal, two digits a byte, for the simulator's log.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace norvane::camsim {

inline std::string HexLower(std::span<const std::uint8_t> bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    hex += kHex[b >> 4];
    hex += kHex[b & 15];
  }
  return hex;
}

}  // namespace norvane::camsim

// The address values every part of the system passes around: an IPv4 address
// and a MAC address, as the bytes of their written forms, first byte first.
#pragma once

#include <array>
#include <cstdint>

namespace norvane {

using Ipv4Octets = std::array<std::uint8_t, 4>;  // as written: 10.1.2.3 is {10, 1, 2, 3}
using MacBytes = std::array<std::uint8_t, 6>;

// The address as one number, first byte highest: for comparing, masking and ranges.
constexpr std::uint32_t Ipv4ToNumber(const Ipv4Octets& address) {
  return (std::uint32_t{address[0]} << 24) | (std::uint32_t{address[1]} << 16) | (std::uint32_t{address[2]} << 8) |
         std::uint32_t{address[3]};
}

}  // namespace norvane

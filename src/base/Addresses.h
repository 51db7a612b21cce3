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

// The address at place `k` (0 for the first) of a consecutive range that starts
// at `first`: only the last byte counts up, and it wraps from .255 to .0
// without carrying into the third, as the cameras have always been sent it.
constexpr Ipv4Octets ConsecutiveAddress(Ipv4Octets first, int k) {
  first[3] = static_cast<std::uint8_t>((first[3] + k) % 256);
  return first;
}

}  // namespace norvane

// The address values every part of the system passes around: an IPv4 address
// and a MAC address, as the bytes of their written forms, first byte first.
#pragma once

#include <array>
#include <cstdint>

namespace norvane {

using Ipv4Octets = std::array<std::uint8_t, 4>;  // as written: 10.1.2.3 is {10, 1, 2, 3}
using MacBytes = std::array<std::uint8_t, 6>;

}  // namespace norvane

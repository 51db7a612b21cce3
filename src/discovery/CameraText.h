// Texts made from record fields, as the camera table and the logs show them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "discovery/CameraPacket.h"

namespace norvane {

// "%d.%d.%d.%d" of the four octets in wire order.
std::string FormatIpAddr(const Ipv4Octets& ip);

// "%02x:%02x:%02x:%02x:%02x:%02x": the form cameras are compared by.
std::string FormatMacLower(const MacBytes& mac);
// The same text upper-cased: the form the table shows.
std::string FormatMacUpper(const MacBytes& mac);

// "%d Day ( %02d:%02d:%02d )" of a run time in seconds, unsigned arithmetic.
std::string FormatRunTimeText(std::uint32_t seconds);

// A camera's text bytes as valid UTF-8: well-formed UTF-8 passes unchanged and
// every byte that is not part of a well-formed sequence becomes U+FFFD, so a
// camera can never make a row unreadable or cut it short.
std::string ToDisplayText(std::string_view raw);

// Parses "a.b.c.d" (each part 0..255, decimal) into octets.
std::optional<Ipv4Octets> ParseIpv4(std::string_view text);

}  // namespace norvane

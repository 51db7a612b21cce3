// Texts made from record fields, as the camera table and the logs show them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "discovery/CameraPacket.h"

namespace norvane {

// Dotted decimal, e.g. "172.16.5.20".
std::string FormatIpAddr(const Ipv4Octets& ip);

// "02:00:5e:10:00:0a": lower case, as the simulator's logs write it.
std::string FormatMacLower(const MacBytes& mac);
// "02:00:5E:10:00:0A": upper case, as the table shows it.
std::string FormatMacUpper(const MacBytes& mac);

// The Run Time cell for a number of seconds: 100000 gives "1 Day ( 03:46:40 )".
std::string FormatRunTimeText(std::uint32_t seconds);

// A camera's text bytes as valid UTF-8: well-formed UTF-8 passes unchanged and
// every byte that is not part of a well-formed sequence becomes U+FFFD, so a
// camera can never make a row unreadable or cut it short.
std::string ToDisplayText(std::string_view raw);

// The firmware text a record reports ("2.0.1"), as the operator reads it:
// as valid UTF-8, its control and bidirectional characters escaped.
std::string FirmwareText(const CameraPacket& record);

// Parses "a.b.c.d" (each part 0..255, decimal) into octets.
std::optional<Ipv4Octets> ParseIpv4(std::string_view text);

// A MAC address as operators type it: either case, ':' or '-' between the six
// two-digit groups.
std::optional<MacBytes> ParseMac(std::string_view text);

}  // namespace norvane

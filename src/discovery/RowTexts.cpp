#include "discovery/RowTexts.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "discovery/CameraText.h"

namespace norvane {

std::string FwVersionText(std::string_view firmware) {
  std::size_t i = 0;
  auto isBlank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (i < firmware.size() && isBlank(firmware[i])) ++i;
  bool negative = false;
  if (i < firmware.size() && (firmware[i] == '+' || firmware[i] == '-')) negative = firmware[i++] == '-';
  std::int64_t value = 0;
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  for (; i < firmware.size() && firmware[i] >= '0' && firmware[i] <= '9'; ++i) {
    value = std::min(value * 10 + (firmware[i] - '0'), kLimit);
  }
  if (negative) value = -value;
  value = std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                   std::numeric_limits<std::int32_t>::max());
  char text[16];
  std::snprintf(text, sizeof text, "%x", static_cast<std::uint32_t>(static_cast<std::int32_t>(value)));
  return text;
}

std::array<std::string, kColumnCount> MakeRowTexts(const CameraPacket& record, int index) {
  const std::uint32_t runTime = record.Get(fields::runTime);
  const std::uint32_t flags = record.Get(fields::flags);
  return {
      std::to_string(index + 1),
      FwVersionText(ToDisplayText(record.Get(fields::fwVersion))),
      FormatMacUpper(record.Get(fields::macAddr)),
      FormatIpAddr(record.Get(fields::ipAddr)),
      FormatIpAddr(record.Get(fields::gateway)),
      FormatIpAddr(record.Get(fields::netMask)),
      FormatIpAddr(record.Get(fields::dns1)),
      FormatIpAddr(record.Get(fields::dns2)),
      // Ports print as the signed 32-bit numbers they are read as.
      std::to_string(static_cast<std::int32_t>(record.Get(fields::httpPort))),
      std::to_string(static_cast<std::int32_t>(record.Get(fields::rtspPort))),
      runTime != 0 ? FormatRunTimeText(runTime) : std::string(),
      "Ready",
      (flags & FLAG_AUTO_IP) ? "ON" : "OFF",
      (flags & FLAG_DHCP) ? "ON" : "OFF",
      ToDisplayText(record.Get(fields::userId)),
  };
}

}  // namespace norvane

#include "discovery/RowTexts.h"

#include <cstdint>
#include <cstdio>

#include "base/DisplayText.h"
#include "base/TextNumbers.h"
#include "discovery/CameraText.h"

namespace norvane {

std::string FwVersionText(std::string_view firmware) {
  char text[16];
  std::snprintf(text, sizeof text, "%x", static_cast<std::uint32_t>(DecimalTextToInt(firmware)));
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
      // Any host can answer with any user id: a control character in it must
      // not break the row or reach a terminal that prints it.
      EscapeForDisplay(ToDisplayText(record.Get(fields::userId))),
  };
}

}  // namespace norvane

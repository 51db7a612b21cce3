/*
 * Turns camera addresses, run times and text bytes into strings for people to read, and parses
 * typed addresses back into octets. The formatters print into stack buffers sized for their
 * longest result. The two parsers accept a text whole or return nothing, so a caller never gets a
 * half-filled address. No state is kept between calls.
 */
#include "discovery/CameraText.h"

#include <cctype>
#include <charconv>
#include <cstdio>

#include "base/DisplayText.h"
#include "base/Utf8.h"

namespace norvane {

std::string FormatIpAddr(const Ipv4Octets& ip) {
  char text[16];
  std::snprintf(text, sizeof text, "%d.%d.%d.%d", ip[0], ip[1], ip[2], ip[3]);
  return text;
}

std::string FormatMacLower(const MacBytes& mac) {
  char text[18];
  std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
  return text;
}

std::string FormatMacUpper(const MacBytes& mac) {
  std::string text = FormatMacLower(mac);
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string FormatRunTimeText(std::uint32_t seconds) {
  // The largest count, 4294967295 seconds, gives 49710 days, so the text stays well below 48
  // characters.
  char text[48];
  std::snprintf(text, sizeof text, "%u Day ( %02u:%02u:%02u )", seconds / 86400u, (seconds / 3600u) % 24u,
                (seconds / 60u) % 60u, seconds % 60u);
  return text;
}

std::string ToDisplayText(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  while (!raw.empty()) {
    const std::size_t n = WellFormedUtf8Length(raw);
    if (n == 0) {
      out += kUtf8Replacement;
      // Dropping a single byte lets decoding resume at the very next one, and keeps the loop
      // advancing on malformed input.
      raw.remove_prefix(1);
    } else {
      out.append(raw.substr(0, n));
      raw.remove_prefix(n);
    }
  }
  return out;
}

std::optional<Ipv4Octets> ParseIpv4(std::string_view text) {
  Ipv4Octets out{};
  const char* p = text.data();
  const char* end = text.data() + text.size();
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (i > 0) {
      if (p == end || *p != '.') return std::nullopt;
      ++p;
    }
    if (p == end || !std::isdigit(static_cast<unsigned char>(*p))) return std::nullopt;
    unsigned value = 0;
    const auto [next, ec] = std::from_chars(p, end, value);
    // The length test catches what the value test lets through: "0001" is refused, while "010"
    // passes and reads as decimal 10.
    if (ec != std::errc{} || value > 255 || next - p > 3) return std::nullopt;
    out[i] = static_cast<std::uint8_t>(value);
    p = next;
  }
  if (p != end) return std::nullopt;
  return out;
}

std::string FirmwareText(const CameraPacket& record) {
  return EscapeForDisplay(ToDisplayText(record.Get(fields::fwVersion)));
}

std::optional<MacBytes> ParseMac(std::string_view text) {
  if (text.size() != 17) return std::nullopt;
  // The length check above makes the fixed indexes below valid; this first separator is the one
  // the later gaps must repeat, so mixed styles are refused.
  const char separator = text[2];
  if (separator != ':' && separator != '-') return std::nullopt;
  MacBytes mac{};
  for (std::size_t i = 0; i < mac.size(); ++i) {
    const std::size_t at = i * 3;
    if (i > 0 && text[at - 1] != separator) return std::nullopt;
    int value = 0;
    for (std::size_t j = at; j < at + 2; ++j) {
      const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[j])));
      if (c >= '0' && c <= '9') {
        value = value * 16 + (c - '0');
      } else if (c >= 'a' && c <= 'f') {
        value = value * 16 + (c - 'a' + 10);
      } else {
        return std::nullopt;
      }
    }
    mac[i] = static_cast<std::uint8_t>(value);
  }
  return mac;
}

}  // namespace norvane

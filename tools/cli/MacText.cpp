/*
 * Turns a MAC address of hex pairs, joined throughout by either ':' or '-', into bytes and refuses
 * other text.
 */
#include "MacText.h"

#include <cctype>

namespace norvane::cli {

std::optional<MacBytes> ParseMac(std::string_view text) {
  if (text.size() != 17) return std::nullopt;
  const char separator = text[2];
  if (separator != ':' && separator != '-') return std::nullopt;
  MacBytes mac{};
  for (std::size_t i = 0; i < mac.size(); ++i) {
    // Pair i starts at i * 3: in "00:1A:..." pair 1 starts at 3 and gives 1 * 16 + 10 = 26.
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

}  // namespace norvane::cli

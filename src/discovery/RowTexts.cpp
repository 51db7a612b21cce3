/*
 * Builds a row's cell texts by having each window column make its own from the record.
 */
#include "discovery/RowTexts.h"

#include <cstdint>
#include <cstdio>

#include "base/TextNumbers.h"
#include "discovery/CameraColumns.h"

namespace norvane {

std::string FwVersionText(std::string_view firmware) {
  // A 32-bit value prints as at most eight hex digits, so this holds it with its terminator.
  char text[16];
  std::snprintf(text, sizeof text, "%x", static_cast<std::uint32_t>(DecimalTextToInt(firmware)));
  return text;
}

std::array<std::string, kColumnCount> MakeRowTexts(const CameraPacket& record, int index) {
  std::array<std::string, kColumnCount> texts;
  for (int column = 0; column < kColumnCount; ++column) {
    texts[static_cast<std::size_t>(column)] = WindowColumn(column).cellText(record, index);
  }
  return texts;
}

}  // namespace norvane

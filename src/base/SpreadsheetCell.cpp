#include "base/SpreadsheetCell.h"

#include "base/DisplayText.h"
#include "base/Utf8.h"

namespace norvane {

namespace {

// Characters a spreadsheet may drop or pass over before it looks for a
// formula's sign.
bool IsBlank(char32_t c) {
  return c == U' ' || IsControlCharacter(c) || IsBidiControl(c) || c == 0x00A0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200D) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x2060 ||
         c == 0x3000 || c == 0xFEFF;
}

bool IsFormulaSign(char32_t c) {
  switch (c) {
    case U'=':
    case U'+':
    case U'-':
    case U'@':
    case 0xFF1D:  // full-width = + - @
    case 0xFF0B:
    case 0xFF0D:
    case 0xFF20: return true;
    default: return false;
  }
}

// True when the first character after any blanks is a formula's sign.
bool StartsLikeAFormula(std::string_view cell) {
  while (!cell.empty()) {
    const std::size_t length = WellFormedUtf8Length(cell);
    if (length == 0) return false;  // a stray byte: the texts written are valid UTF-8
    const char32_t c = DecodeUtf8(cell, length);
    if (!IsBlank(c)) return IsFormulaSign(c);
    cell.remove_prefix(length);
  }
  return false;
}

}  // namespace

std::string GuardSpreadsheetCell(std::string_view cell) {
  const bool startsWithTabOrReturn = !cell.empty() && (cell.front() == '\t' || cell.front() == '\r');
  if (startsWithTabOrReturn || StartsLikeAFormula(cell)) return "'" + std::string(cell);
  return std::string(cell);
}

}  // namespace norvane

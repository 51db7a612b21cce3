#include "base/SpreadsheetCell.h"

namespace norvane {

std::string GuardSpreadsheetCell(std::string_view cell) {
  constexpr std::string_view kFormulaStarts = "=+-@\t\r";
  if (!cell.empty() && kFormulaStarts.find(cell.front()) != std::string_view::npos) {
    return "'" + std::string(cell);
  }
  return std::string(cell);
}

}  // namespace norvane

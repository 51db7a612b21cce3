#include "discovery/ColumnSorting.h"

#include "discovery/RowSorting.h"
#include "res/Strings.h"

namespace norvane {

void ColumnSorting::OnColumnClick(int column) {
  if (column == COL_UPDATE) return;  // progress texts have no order
  m_ascending = column == m_column ? !m_ascending : true;
  // Column 0 keeps its title, so sorting by it clears every marker.
  for (int i = 1; i < kColumnCount; ++i) {
    std::string title(i == column ? (m_ascending ? "+ " : "- ") : "");
    title += LoadString(IDS_COLUMN_FIRST + i);
    if (m_showTitle) m_showTitle(i, title);
  }
  m_column = column;
  auto less = [column, ascending = m_ascending](const CameraRow& a, const CameraRow& b) {
    return CompareTableRows(a, b, column, ascending) < 0;
  };
  m_table.Sort(less);
  m_table.KeepOrder(less);
}

int ColumnSorting::CompareTableRows(const CameraRow& a, const CameraRow& b, int column, bool ascending) {
  // The columns a reply's record does not hold sort by what the table knows of the camera.
  int order = 0;
  if (column == COL_SEEN_VIA || column == COL_LAST_COMMAND) {
    order = a.texts[static_cast<std::size_t>(column)].compare(b.texts[static_cast<std::size_t>(column)]);
  } else if (column == COL_FLAGS) {
    // Unflagged rows first when ascending; rows with the same flags together.
    order = a.health.Bits() == b.health.Bits() ? 0 : (a.health.Bits() < b.health.Bits() ? -1 : 1);
  } else {
    return CompareRows(a.packet, b.packet, column, ascending);
  }
  order = order < 0 ? -1 : (order > 0 ? 1 : 0);
  return ascending ? order : -order;
}

}  // namespace norvane

#include "discovery/ColumnSorting.h"

#include <cstddef>
#include <vector>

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
  // Each row's key once, then only keys compared: a row's position is its
  // place before the sort and stays so until the sort is over.
  std::vector<SortKey> keys;
  keys.reserve(static_cast<std::size_t>(m_table.RowCount()));
  for (int row = 0; row < m_table.RowCount(); ++row) keys.push_back(KeyOf(m_table.Row(row), column));
  const bool ascending = m_ascending;
  m_table.Sort([&keys, column, ascending](const CameraRow& a, const CameraRow& b) {
    return CompareSortKeys(keys[static_cast<std::size_t>(a.position)], keys[static_cast<std::size_t>(b.position)],
                           column, ascending) < 0;
  });
  m_table.KeepOrder([column, ascending](const CameraRow& a, const CameraRow& b) {
    return CompareSortKeys(KeyOf(a, column), KeyOf(b, column), column, ascending) < 0;
  });
}

SortKey ColumnSorting::KeyOf(const CameraRow& row, int column) {
  // The columns a reply's record does not hold sort by what the table knows of the camera.
  if (column == COL_SEEN_VIA || column == COL_LAST_COMMAND) return {row.texts[static_cast<std::size_t>(column)], 0};
  if (column == COL_FLAGS) return {{}, row.health.Bits()};
  return MakeSortKey(row.packet, column);
}

}  // namespace norvane

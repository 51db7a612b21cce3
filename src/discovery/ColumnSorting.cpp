#include "discovery/ColumnSorting.h"

#include <cstddef>
#include <vector>

#include "discovery/CameraColumns.h"
#include "discovery/RowSorting.h"

namespace norvane {

void ColumnSorting::OnColumnClick(int column) {
  const SortOrder order = WindowColumn(column).sortOrder;
  if (order == SortOrder::kNone) return;  // e.g. progress texts
  m_ascending = column == m_column ? !m_ascending : true;
  // Column 0 keeps its title, so sorting by it clears every marker.
  for (int i = 1; i < kColumnCount; ++i) {
    std::string title(i == column ? (m_ascending ? "+ " : "- ") : "");
    title += WindowColumn(i).title;
    if (m_showTitle) m_showTitle(i, title);
  }
  m_column = column;
  // Each row's key once, then only keys compared: a row's position is its
  // place before the sort and stays so until the sort is over.
  std::vector<SortKey> keys;
  keys.reserve(static_cast<std::size_t>(m_table.RowCount()));
  for (int row = 0; row < m_table.RowCount(); ++row) keys.push_back(KeyOf(m_table.Row(row), column));
  const bool ascending = m_ascending;
  m_table.Sort([&keys, order, ascending](const CameraRow& a, const CameraRow& b) {
    return CompareSortKeys(keys[static_cast<std::size_t>(a.position)], keys[static_cast<std::size_t>(b.position)],
                           order, ascending) < 0;
  });
  m_table.KeepOrder([column, order, ascending](const CameraRow& a, const CameraRow& b) {
    return CompareSortKeys(KeyOf(a, column), KeyOf(b, column), order, ascending) < 0;
  });
}

SortKey ColumnSorting::KeyOf(const CameraRow& row, int column) { return WindowColumn(column).sortKey(row); }

}  // namespace norvane

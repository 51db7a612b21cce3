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
    m_view.SetColumnTitle(i, title);
  }
  m_column = column;
  m_table.Sort([this](const CameraRow& a, const CameraRow& b) {
    return CompareRows(a.packet, b.packet, m_column, m_ascending) < 0;
  });
}

}  // namespace norvane

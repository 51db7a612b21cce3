// Sorting the camera table by a clicked column title, with "+ " or "- " in
// front of the sorted column's title for the direction.
#include "app/NorvaneDlg.h"
#include "discovery/RowSorting.h"
#include "res/Strings.h"

namespace norvane {

void CNorvaneDlg::OnColumnClick(int column) {
  if (column == COL_UPDATE) return;  // progress texts have no order
  m_bSortAscending = column == m_nSortColumn ? !m_bSortAscending : true;
  // Column 0 keeps its title, so sorting by it clears every marker.
  for (int i = 1; i < kColumnCount; ++i) {
    std::string title(i == column ? (m_bSortAscending ? "+ " : "- ") : "");
    title += LoadString(IDS_COLUMN_FIRST + i);
    m_view.SetColumnTitle(i, title);
  }
  m_nSortColumn = column;
  m_cameraList.Sort([this](const CameraRow& a, const CameraRow& b) {
    return CompareRows(a.packet, b.packet, m_nSortColumn, m_bSortAscending) < 0;
  });
}

}  // namespace norvane

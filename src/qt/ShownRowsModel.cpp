/*
 * Decides which rows of the camera table's model the view sees. Rows below the core table's count
 * follow their own shown flag; the rows after them belong to gone cameras and depend on the hide
 * switch and the filter text.
 */
#include "qt/ShownRowsModel.h"

#include "discovery/RowFilter.h"

namespace norvane::qt {

ShownRowsModel::ShownRowsModel(const CameraTable& table, CameraTableModel& rows, QObject* parent)
    : QSortFilterProxyModel(parent), m_table(table), m_rows(rows) {
  setSourceModel(&rows);
  connect(&rows, &CameraTableModel::filterChanged, this, [this] { invalidateRowsFilter(); });
}

// A row with no counterpart maps to an invalid index, whose row() is -1.
int ShownRowsModel::TableRow(int shownRow) const { return mapToSource(index(shownRow, 0)).row(); }

int ShownRowsModel::ShownRow(int tableRow) const { return mapFromSource(sourceModel()->index(tableRow, 0)).row(); }

void ShownRowsModel::SetHideGone(bool hide) {
  if (hide == m_hideGone) return;
  m_hideGone = hide;
  invalidateRowsFilter();
}

bool ShownRowsModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
  if (sourceRow < m_table.RowCount()) return m_table.Row(sourceRow).shown;
  // A gone camera's row follows the filter text as the table's rows do.
  return !m_hideGone && sourceRow < m_rows.rowCount() && RowMatchesFilter(m_rows.GoneRow(sourceRow), m_table.Filter());
}

}  // namespace norvane::qt

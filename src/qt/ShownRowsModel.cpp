#include "qt/ShownRowsModel.h"

namespace norvane::qt {

ShownRowsModel::ShownRowsModel(const CameraTable& table, CameraTableModel& rows, QObject* parent)
    : QSortFilterProxyModel(parent), m_table(table) {
  setSourceModel(&rows);
  connect(&rows, &CameraTableModel::filterChanged, this, [this] { invalidateRowsFilter(); });
}

int ShownRowsModel::TableRow(int shownRow) const { return mapToSource(index(shownRow, 0)).row(); }

int ShownRowsModel::ShownRow(int tableRow) const { return mapFromSource(sourceModel()->index(tableRow, 0)).row(); }

bool ShownRowsModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
  return sourceRow < m_table.RowCount() && m_table.Row(sourceRow).shown;
}

}  // namespace norvane::qt

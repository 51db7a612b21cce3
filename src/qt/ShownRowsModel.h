// The rows the camera table's filter shows, in the table's own order: the
// view shows this model, the core keeps every row and decides which are shown.
#pragma once

#include <QSortFilterProxyModel>

#include "discovery/CameraTable.h"
#include "qt/CameraTableModel.h"

namespace norvane::qt {

class ShownRowsModel final : public QSortFilterProxyModel {
  Q_OBJECT
 public:
  ShownRowsModel(const CameraTable& table, CameraTableModel& rows, QObject* parent = nullptr);

  // The table's row behind a row of this model, and back; -1 for none.
  int TableRow(int shownRow) const;
  int ShownRow(int tableRow) const;
  // Whether the rows of cameras gone since the last scan are hidden.
  void SetHideGone(bool hide);
  bool HidesGone() const { return m_hideGone; }

 protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

 private:
  const CameraTable& m_table;
  const CameraTableModel& m_rows;
  bool m_hideGone = false;
};

}  // namespace norvane::qt

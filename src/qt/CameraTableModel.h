// Shows the core's camera table in a Qt view; the core stays the owner of the
// rows and of their order. Column titles live here, as the core sets them.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include "discovery/CameraTable.h"

namespace norvane::qt {

class CameraTableModel final : public QAbstractTableModel, public TableObserver {
  Q_OBJECT
 public:
  explicit CameraTableModel(CameraTable& table, QObject* parent = nullptr);
  ~CameraTableModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  void SetTitle(int column, const QString& title);

  void BeginInsertRows(int first, int last) override { beginInsertRows({}, first, last); }
  void EndInsertRows() override { endInsertRows(); }
  void BeginRemoveRows(int first, int last) override { beginRemoveRows({}, first, last); }
  void EndRemoveRows() override { endRemoveRows(); }
  void BeginReset() override { beginResetModel(); }
  void EndReset() override;
  void CellChanged(int row, int column) override;
  void FilterChanged() override { emit filterChanged(); }

 signals:
  // The table's filter text changed.
  void filterChanged();
  // After a reset: the view re-selects the rows the core has marked.
  void selectionToRestore();

 private:
  CameraTable& m_table;
  QStringList m_titles;
};

}  // namespace norvane::qt

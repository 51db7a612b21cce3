// Shows the core's camera table in a Qt view; the core stays the owner of the
// rows and of their order. Column titles live here, as the core sets them.
// After a whole scan it also shows what changed since the scan before: rows
// of new cameras in bold, changed cells with their old value as a tip, and,
// after the table's rows, one greyed row for each camera gone, which is no row
// of the core's table and so never selected for a command.
#pragma once

#include <QAbstractTableModel>
#include <QFont>
#include <QStringList>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "discovery/CameraTable.h"
#include "inventory/ScanMarks.h"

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
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // The looks of a new camera's row and of a gone camera's: only what differs
  // from the view's font (bold, italic), so a row keeps the view's family and
  // size, as the view draws it.
  static QFont NewCameraFont();
  static QFont GoneCameraFont();

  void SetTitle(int column, const QString& title);
  // The UPDATE cell's tip for a row: why its camera's update ended as it did
  // (empty: no tip).
  void SetUpdateTip(std::function<QString(const CameraRow&)> tip) { m_updateTip = std::move(tip); }

  // The marks of the last whole scan (none: an empty ScanMarks). The model
  // looks the new cameras up in `marks`, which must stay until the next call.
  void SetScanMarks(const ScanMarks& marks);
  // The rows after the table's own: the cameras gone.
  bool IsGoneRow(int row) const { return row >= m_table.RowCount(); }
  const CameraRow& GoneRow(int row) const { return m_gone[static_cast<std::size_t>(row - m_table.RowCount())].row; }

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
  struct RowMarks {
    bool added = false;
    const std::map<int, QString>* was = nullptr;  // column -> the value it had when the camera was last seen
  };
  struct Gone {
    CameraRow row;
    QString tip;
  };
  RowMarks MarksOf(const CameraRow& row) const;
  QVariant GoneData(const Gone& gone, int column, int role) const;

  CameraTable& m_table;
  QStringList m_titles;
  const std::set<ScanMarks::Identity>* m_added = nullptr;       // the marks' own
  std::map<ScanMarks::Identity, std::map<int, QString>> m_was;  // by MAC address and source, as ScanMarks names them
  std::vector<Gone> m_gone;
  std::function<QString(const CameraRow&)> m_updateTip;
};

}  // namespace norvane::qt

#include "qt/CameraTableModel.h"

#include "discovery/CameraText.h"
#include "qt/QtText.h"
#include "res/Strings.h"

namespace norvane::qt {

CameraTableModel::CameraTableModel(CameraTable& table, QObject* parent) : QAbstractTableModel(parent), m_table(table) {
  for (const ColumnSpec& column : kCameraColumns) {
    m_titles << ToQString(LoadString(column.titleStringId));
  }
  m_table.SetObserver(this);
}

CameraTableModel::~CameraTableModel() { m_table.SetObserver(nullptr); }

int CameraTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_table.RowCount(); }

int CameraTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

QVariant CameraTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= m_table.RowCount()) return {};
  if (role == Qt::DisplayRole) {
    return QString::fromStdString(m_table.Row(index.row()).texts[static_cast<std::size_t>(index.column())]);
  }
  if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
  // The FW Ver. column shows the firmware's leading number; its tip the
  // whole text the camera reports, the one an update speaks of.
  if (role == Qt::ToolTipRole && index.column() == COL_FW_VERSION) {
    return ToQString(FirmwareText(m_table.Row(index.row()).packet));
  }
  return {};
}

QVariant CameraTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= m_titles.size()) return {};
  if (role == Qt::DisplayRole) return m_titles[section];
  if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
  return {};
}

void CameraTableModel::SetTitle(int column, const QString& title) {
  if (column < 0 || column >= m_titles.size() || m_titles[column] == title) return;
  m_titles[column] = title;
  emit headerDataChanged(Qt::Horizontal, column, column);
}

void CameraTableModel::EndReset() {
  endResetModel();
  emit selectionToRestore();
}

void CameraTableModel::CellChanged(int row, int column) {
  const QModelIndex cell = index(row, column);
  emit dataChanged(cell, cell, {Qt::DisplayRole});
}

}  // namespace norvane::qt

#include "qt/CameraTableModel.h"

#include <QApplication>
#include <QColor>
#include <QPalette>

#include "discovery/CameraColumns.h"
#include "discovery/CameraText.h"
#include "qt/QtText.h"

namespace norvane::qt {

namespace {

// The column that shows a field of the camera list, or -1. The firmware text,
// which no column shows whole, belongs with the FW Ver. column.
int ColumnOfField(const std::string& field) {
  if (field == "firmware") return COL_FW_VERSION;
  for (const CameraColumn& column : CameraColumns()) {
    if (IsListed(column) && field == column.key) return column.id;
  }
  return -1;
}

// A changed cell: a light amber ground with dark text, in any palette.
const QColor kChangedGround(0xFF, 0xE0, 0x82);
const QColor kChangedText(0x20, 0x20, 0x20);

}  // namespace

CameraTableModel::CameraTableModel(CameraTable& table, QObject* parent) : QAbstractTableModel(parent), m_table(table) {
  for (int column = 0; column < kColumnCount; ++column) m_titles << ToQString(WindowColumn(column).title);
  m_table.SetObserver(this);
}

CameraTableModel::~CameraTableModel() { m_table.SetObserver(nullptr); }

int CameraTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : m_table.RowCount() + static_cast<int>(m_gone.size());
}

int CameraTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

QVariant CameraTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  if (IsGoneRow(index.row())) {
    return GoneData(m_gone[static_cast<std::size_t>(index.row() - m_table.RowCount())], index.column(), role);
  }
  const CameraRow& row = m_table.Row(index.row());
  if (role == Qt::DisplayRole) return QString::fromStdString(row.texts[static_cast<std::size_t>(index.column())]);
  if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
  const RowMarks marks = MarksOf(row);
  const auto was = marks.was != nullptr ? marks.was->find(index.column()) : std::map<int, QString>::const_iterator{};
  const bool changed = marks.was != nullptr && was != marks.was->end();
  if (role == Qt::ToolTipRole || role == Qt::AccessibleDescriptionRole) {
    if (changed) return tr("Was: %1").arg(was->second);
    if (index.column() == COL_UPDATE && m_updateTip) {
      if (QString tip = m_updateTip(row); !tip.isEmpty()) return tip;
    }
    // The FW Ver. column shows the firmware's leading number; its tip the
    // whole text the camera reports, the one an update speaks of.
    if (role == Qt::ToolTipRole && index.column() == COL_FW_VERSION) return ToQString(FirmwareText(row.packet));
    if (marks.added) return tr("New: never seen before");
    return {};
  }
  if (role == Qt::FontRole && marks.added) return NewCameraFont();
  if (role == Qt::BackgroundRole && changed) return kChangedGround;
  if (role == Qt::ForegroundRole && changed) return kChangedText;
  return {};
}

QFont CameraTableModel::NewCameraFont() {
  QFont font;  // sets nothing yet: the rest comes from the view's font
  font.setBold(true);
  return font;
}

QFont CameraTableModel::GoneCameraFont() {
  QFont font;
  font.setItalic(true);
  return font;
}

QVariant CameraTableModel::GoneData(const Gone& gone, int column, int role) const {
  switch (role) {
    case Qt::DisplayRole: return QString::fromStdString(gone.row.texts[static_cast<std::size_t>(column)]);
    case Qt::TextAlignmentRole: return int(Qt::AlignCenter);
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole: return gone.tip;
    case Qt::ForegroundRole: return QApplication::palette().color(QPalette::Disabled, QPalette::Text);
    case Qt::FontRole: return GoneCameraFont();
    default: return {};
  }
}

Qt::ItemFlags CameraTableModel::flags(const QModelIndex& index) const {
  // A gone camera's row is shown, never selected: no command may reach it.
  if (index.isValid() && IsGoneRow(index.row())) return Qt::NoItemFlags;
  return QAbstractTableModel::flags(index);
}

CameraTableModel::RowMarks CameraTableModel::MarksOf(const CameraRow& row) const {
  if (m_added == nullptr || (m_added->empty() && m_was.empty())) return {};
  const ScanMarks::Identity identity{FormatMacUpper(row.packet.Get(fields::macAddr)),
                                     FormatIpAddr(CurrentOrigin(row).source)};
  const auto was = m_was.find(identity);
  return {m_added->count(identity) != 0, was == m_was.end() ? nullptr : &was->second};
}

void CameraTableModel::SetScanMarks(const ScanMarks& marks) {
  beginResetModel();
  // The cameras new to the inventory are looked up in the marks themselves: a
  // whole first scan makes every camera new, and a copy would cost a turn of its own.
  m_added = &marks.added;
  m_was.clear();
  for (const auto& [camera, change] : marks.changed) {
    if (const int column = ColumnOfField(change.field); column >= 0) {
      m_was[camera][column] = QString::fromStdString(change.before);
    }
  }
  m_gone.clear();
  for (const InventoryCamera& camera : marks.gone) {
    Gone& gone = m_gone.emplace_back();
    gone.row.answered = false;
    gone.row.texts[COL_NUMBER] = tr("gone").toStdString();
    gone.row.texts[COL_MAC] = camera.mac;
    gone.row.texts[COL_SEEN_VIA] = camera.interface;
    const std::string lastSeen = InventoryTimeText(camera.lastSeen);
    gone.row.texts[COL_LAST_COMMAND] = tr("last seen %1").arg(QString::fromStdString(lastSeen)).toStdString();
    // Where its run time would be, in sight without scrolling.
    gone.row.texts[COL_RUN_TIME] = gone.row.texts[COL_LAST_COMMAND];
    for (const auto& [field, value] : camera.values) {
      const int column = ColumnOfField(field);
      // The FW Ver. cell shows a number the inventory does not keep: the
      // firmware text would read as another kind of value there.
      if (column < 0 || column == COL_FLAGS || field == "firmware") continue;
      const bool onOff = field == "auto_ip" || field == "dhcp";  // as the live rows show them
      gone.row.texts[static_cast<std::size_t>(column)] = onOff ? (value == "true" ? "ON" : "OFF") : value;
    }
    gone.tip = tr("Gone: not seen since %1").arg(QString::fromStdString(lastSeen));
  }
  endResetModel();
  emit selectionToRestore();
}

QVariant CameraTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= m_titles.size()) return {};
  const CameraColumn& column = WindowColumn(section);
  switch (role) {
    case Qt::DisplayRole: return m_titles[section];
    case Qt::TextAlignmentRole: return int(Qt::AlignCenter);
    // A screen reader names the column by its own title, without the sort's
    // "+ " or "- ", and tells what it shows as the title's tip does.
    case Qt::AccessibleTextRole: return ToQString(column.title);
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole: return ToQString(column.tooltip);
    default: return {};
  }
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

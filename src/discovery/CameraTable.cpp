#include "discovery/CameraTable.h"

#include <algorithm>

#include "res/Strings.h"

namespace norvane {

const std::array<ColumnSpec, kColumnCount> kCameraColumns = {{
    {IDS_COLUMN_FIRST + 0, 35},
    {IDS_COLUMN_FIRST + 1, 55},
    {IDS_COLUMN_FIRST + 2, 120},
    {IDS_COLUMN_FIRST + 3, 100},
    {IDS_COLUMN_FIRST + 4, 95},
    {IDS_COLUMN_FIRST + 5, 95},
    {IDS_COLUMN_FIRST + 6, 85},
    {IDS_COLUMN_FIRST + 7, 85},
    {IDS_COLUMN_FIRST + 8, 55},
    {IDS_COLUMN_FIRST + 9, 55},
    {IDS_COLUMN_FIRST + 10, 125},
    {IDS_COLUMN_FIRST + 11, 60},
    {IDS_COLUMN_FIRST + 12, 60},
    {IDS_COLUMN_FIRST + 13, 60},
    {IDS_COLUMN_FIRST + 14, 60},
}};

std::uint64_t CameraTable::MacKey(const MacBytes& mac) {
  std::uint64_t key = 0;
  for (std::uint8_t b : mac) key = (key << 8) | b;
  return key;
}

int CameraTable::AppendRow(const CameraPacket& packet, std::array<std::string, kColumnCount> texts) {
  const int index = RowCount();
  if (m_observer) m_observer->BeginInsertRows(index, index);
  auto row = std::make_unique<CameraRow>(CameraRow{packet, std::move(texts), false});
  m_byMac[MacKey(packet.Get(fields::macAddr))] = index;
  m_rows.push_back(std::move(row));
  if (m_observer) m_observer->EndInsertRows();
  return index;
}

CameraRow* CameraTable::FindByMac(const MacBytes& mac) {
  const int index = IndexOfMac(mac);
  return index < 0 ? nullptr : &Row(index);
}

int CameraTable::IndexOfMac(const MacBytes& mac) const {
  auto it = m_byMac.find(MacKey(mac));
  return it == m_byMac.end() ? -1 : it->second;
}

void CameraTable::ReindexFrom(int first) {
  for (int i = first; i < RowCount(); ++i) m_byMac[MacKey(Row(i).packet.Get(fields::macAddr))] = i;
}

void CameraTable::DeleteRow(int index) {
  if (index < 0 || index >= RowCount()) return;
  if (m_observer) m_observer->BeginRemoveRows(index, index);
  const auto at = m_rows.begin() + index;
  auto indexed = m_byMac.find(MacKey((*at)->packet.Get(fields::macAddr)));
  if (indexed != m_byMac.end() && indexed->second == index) m_byMac.erase(indexed);
  m_rows.erase(at);
  ReindexFrom(index);
  if (m_observer) m_observer->EndRemoveRows();
}

void CameraTable::DeleteAll() {
  if (m_observer) m_observer->BeginReset();
  m_rows.clear();
  m_byMac.clear();
  if (m_observer) m_observer->EndReset();
}

void CameraTable::SetText(int row, int column, std::string text) {
  if (row < 0 || row >= RowCount() || column < 0 || column >= kColumnCount) return;
  Row(row).texts[static_cast<std::size_t>(column)] = std::move(text);
  if (m_observer) m_observer->CellChanged(row, column);
}

void CameraTable::ReplaceRow(int index, const CameraPacket& packet, std::array<std::string, kColumnCount> texts) {
  if (index < 0 || index >= RowCount()) return;
  CameraRow& row = Row(index);
  row.packet = packet;
  for (int column = 0; column < kColumnCount; ++column) {
    std::string& text = texts[static_cast<std::size_t>(column)];
    if (row.texts[static_cast<std::size_t>(column)] == text) continue;
    row.texts[static_cast<std::size_t>(column)] = std::move(text);
    if (m_observer) m_observer->CellChanged(index, column);
  }
}

void CameraTable::Sort(const std::function<bool(const CameraRow&, const CameraRow&)>& less) {
  if (m_observer) m_observer->BeginReset();
  std::stable_sort(m_rows.begin(), m_rows.end(), [&](const auto& a, const auto& b) { return less(*a, *b); });
  m_byMac.clear();
  ReindexFrom(0);
  if (m_observer) m_observer->EndReset();
}

int CameraTable::SelectedCount() const {
  return static_cast<int>(std::count_if(m_rows.begin(), m_rows.end(), [](const auto& row) { return row->selected; }));
}

int CameraTable::NextCursorFrom(int index) const {
  for (int i = index; i < RowCount(); ++i) {
    if (Row(i).selected) return i + 1;
  }
  return 0;
}

int CameraTable::NextSelected(int& cursor) const {
  const int row = cursor - 1;
  cursor = NextCursorFrom(row + 1);
  return row;
}

}  // namespace norvane

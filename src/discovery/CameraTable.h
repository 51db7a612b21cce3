// The camera table: one row per camera in insertion order, each owning its
// camera's latest record and the texts of its columns, with a selected flag and
// an index by MAC address so that a reply, or an update's progress, finds its
// row without a walk.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "discovery/CameraPacket.h"

namespace norvane {

inline constexpr int kColumnCount = 15;
inline constexpr int COL_NUMBER = 0;
inline constexpr int COL_FW_VERSION = 1;
inline constexpr int COL_MAC = 2;
inline constexpr int COL_IP = 3;
inline constexpr int COL_GATEWAY = 4;
inline constexpr int COL_NET_MASK = 5;
inline constexpr int COL_DNS1 = 6;
inline constexpr int COL_DNS2 = 7;
inline constexpr int COL_HTTP_PORT = 8;
inline constexpr int COL_RTSP_PORT = 9;
inline constexpr int COL_RUN_TIME = 10;
inline constexpr int COL_UPDATE = 11;
inline constexpr int COL_AUTO = 12;
inline constexpr int COL_DHCP = 13;
inline constexpr int COL_USER_ID = 14;

struct ColumnSpec {
  int titleStringId;
  int widthPx;
};
// Title and width of every column, in index order.
extern const std::array<ColumnSpec, kColumnCount> kCameraColumns;

struct CameraRow {
  CameraPacket packet;
  std::array<std::string, kColumnCount> texts;
  bool selected = false;
};

// Told about every change of the rows, before and after, so a view can follow.
class TableObserver {
 public:
  virtual ~TableObserver() = default;
  virtual void BeginInsertRows(int first, int last) = 0;
  virtual void EndInsertRows() = 0;
  virtual void BeginRemoveRows(int first, int last) = 0;
  virtual void EndRemoveRows() = 0;
  // Everything may change (cleared or reordered); selection flags travel with their rows.
  virtual void BeginReset() = 0;
  virtual void EndReset() = 0;
  virtual void CellChanged(int row, int column) = 0;
};

class CameraTable {
 public:
  void SetObserver(TableObserver* observer) { m_observer = observer; }

  int RowCount() const { return static_cast<int>(m_rows.size()); }
  const CameraRow& Row(int index) const { return *m_rows[static_cast<std::size_t>(index)]; }
  CameraRow& Row(int index) { return *m_rows[static_cast<std::size_t>(index)]; }

  // Appends a row and returns its index.
  int AppendRow(const CameraPacket& packet, std::array<std::string, kColumnCount> texts);
  // The row whose record carries `mac`, or nullptr.
  CameraRow* FindByMac(const MacBytes& mac);
  // The index of that row, or -1.
  int IndexOfMac(const MacBytes& mac) const;
  void DeleteRow(int index);
  void DeleteAll();
  void SetText(int row, int column, std::string text);
  // Gives row `index` a newer record of the same camera (same MAC address) and
  // its texts; the view hears only of the cells whose text changed.
  void ReplaceRow(int index, const CameraPacket& packet, std::array<std::string, kColumnCount> texts);

  // Reorders the rows by `less`; rows that compare equal keep their order.
  void Sort(const std::function<bool(const CameraRow&, const CameraRow&)>& less);

  // Selection, as the view reports it. Walks visit selected rows in index order
  // through a cursor that holds the row index + 1, 0 meaning "no more".
  void SetSelected(int row, bool selected) { Row(row).selected = selected; }
  int SelectedCount() const;
  int FirstSelectedCursor() const { return NextCursorFrom(0); }
  // Returns the row at `cursor` and moves the cursor to the next selected row.
  int NextSelected(int& cursor) const;

 private:
  static std::uint64_t MacKey(const MacBytes& mac);
  int NextCursorFrom(int index) const;
  // Points the index at rows `first` and after, whose positions have changed.
  void ReindexFrom(int first);

  std::vector<std::unique_ptr<CameraRow>> m_rows;
  std::unordered_map<std::uint64_t, int> m_byMac;  // MAC address -> row index
  TableObserver* m_observer = nullptr;
};

}  // namespace norvane

// Sorting the camera table by a clicked column title, with "+ " or "- " in
// front of the sorted column's title for the direction.
#pragma once

#include "discovery/CameraTable.h"
#include "ports/MainView.h"

namespace norvane {

class ColumnSorting {
 public:
  ColumnSorting(MainView& view, CameraTable& table) : m_view(view), m_table(table) {}

  // A click on column `column`'s title: ascending, or the other way round when
  // it is already the sorted column. The update column has no order.
  void OnColumnClick(int column);

  int SortColumn() const { return m_column; }  // -1 before the first sort
  bool Ascending() const { return m_ascending; }

 private:
  // -1, 0 or 1 under the sorted column and direction.
  int CompareTableRows(const CameraRow& a, const CameraRow& b) const;

  MainView& m_view;
  CameraTable& m_table;
  int m_column = -1;
  bool m_ascending = true;
};

}  // namespace norvane

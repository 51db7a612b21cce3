// Sorting the camera table by a clicked column title, with "+ " or "- " in
// front of the sorted column's title for the direction.
#pragma once

#include <functional>
#include <string_view>

#include "discovery/CameraTable.h"
#include "discovery/RowSorting.h"

namespace norvane {

class ColumnSorting {
 public:
  // Told each column's title as a click leaves it: who shows the titles writes them.
  using TitleSink = std::function<void(int column, std::string_view title)>;

  ColumnSorting(CameraTable& table, TitleSink showTitle) : m_table(table), m_showTitle(std::move(showTitle)) {}

  // A click on column `column`'s title: ascending, or the other way round when
  // it is already the sorted column, each column by its key and order in
  // CameraColumns (the update column has none and ignores the click). The
  // table keeps the order: cameras listed later go to their place in it, so
  // the title's marker stays true.
  void OnColumnClick(int column);

  int SortColumn() const { return m_column; }  // -1 before the first sort
  bool Ascending() const { return m_ascending; }

 private:
  // What `row` sorts by under `column`: its record's key, or for the columns
  // the record does not hold, what the table knows of the camera.
  static SortKey KeyOf(const CameraRow& row, int column);

  CameraTable& m_table;
  TitleSink m_showTitle;
  int m_column = -1;
  bool m_ascending = true;
};

}  // namespace norvane

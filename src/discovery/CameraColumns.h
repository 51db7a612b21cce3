// Every column of the camera table in one place: the window's columns, the
// command line's aligned table, the JSON and CSV lists, the filter, the sort
// and the names a screen reader gives the column titles all read this table.
// A new column is a row here with its functions (and, for the window, a
// COL_* index in CameraTable.h).
//
// The rows are in the order the lists write them (JSON, CSV, the aligned
// table), which scripts rely on; a window column's `id` is its place among
// the window's columns.
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <span>
#include <string>
#include <string_view>

#include "discovery/CameraTable.h"
#include "discovery/RowSorting.h"

namespace norvane {

// The `id` of a column the lists write but the window does not show.
inline constexpr int kNotAWindowColumn = -1;

// How a column's sort keys compare.
enum class SortOrder {
  kNone,    // the column has no order: a click on its title does nothing
  kEqual,   // every row ties: a click marks the title and the rows keep their order
  kText,    // the keys' texts, byte by byte as unsigned
  kNumber,  // the keys' numbers
  kPort,    // the keys' numbers as 32-bit ports: by their wrapped difference
};

struct CameraColumn {
  int id;                    // COL_* (the window's place), or kNotAWindowColumn
  std::string_view title;    // the window's title (empty for no window column)
  std::string_view key;      // the JSON key and CSV column (empty: not in the lists)
  std::string_view heading;  // the aligned table's heading
  int widthChars;            // how many characters its usual texts take
  // The window's text of the column for a record listed at row `index`; a
  // column the table keeps itself (Seen via, Flags, the command outcomes)
  // starts from this text. For a column the window does not show, the
  // aligned table's text.
  std::string (*cellText)(const CameraPacket& record, int index);
  // The value a script gets in JSON (and, as text, in CSV); null for a
  // column not in the lists.
  nlohmann::json (*value)(const CameraRow& row);
  // What a row sorts by, compared as `sortOrder` says.
  SortKey (*sortKey)(const CameraRow& row);
  SortOrder sortOrder;
  // Whether the window's text is a number, which a copy passes as it is
  // where it guards a text against being run as a formula.
  bool textIsNumber;
  // What the column shows, for its title's tip and for a screen reader.
  std::string_view tooltip;
  // The aligned table on a narrow terminal leaves out the columns with a rank
  // first, the lowest rank first; 0: always shown.
  int dropRank;
};

// The table.
std::span<const CameraColumn> CameraColumns();
// The window's column `id` (0 <= id < kColumnCount).
const CameraColumn& WindowColumn(int id);
// Whether the lists (JSON, CSV, the aligned table) write `column`.
inline bool IsListed(const CameraColumn& column) { return !column.key.empty(); }

// -1, 0 or 1 as the row with key `a` sorts before, with or after the row with
// key `b` in `order`, flipped for a descending sort.
int CompareSortKeys(const SortKey& a, const SortKey& b, SortOrder order, bool ascending);

}  // namespace norvane

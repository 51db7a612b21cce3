// The cameras of the table written out: for a person (an aligned table), for
// a script or a file (JSON, CSV) with the listed columns of CameraColumns, and as the
// tab-separated rows the desktop copies for pasting into a spreadsheet. The
// command line's scan output and the window's export are the same writer.
#pragma once

#include <ostream>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "discovery/CameraColumns.h"
#include "discovery/CameraTable.h"

namespace norvane {

enum class ListingFormat { Table, Json, Csv };

// Who reads the list: a file or a pipe (a program, a spreadsheet) gets the
// cameras' exact texts; a terminal gets every text escaped for display
// (EscapeForDisplay), so a camera's text cannot drive it.
enum class ListingReader {
  kFileOrPipe,
  kTerminal,
  kColourTerminal,  // a terminal that shows colour: the table's flags stand out besides
};
inline bool IsTerminal(ListingReader reader) { return reader != ListingReader::kFileOrPipe; }

// Writes the rows `rows` (indexes into `table`, in the order to write them) in
// `format`. JSON and CSV carry the cameras' own values: numbers as numbers,
// the user id exactly as sent (as valid UTF-8), in CSV each text guarded
// against being run as a formula. JSON writes every control and bidi
// character as an escape, for any reader, and parses back to the exact texts;
// CSV for a terminal shows its texts escaped for display. The table shows the
// columns' texts as the window does (escaped), aligned by display width, and
// ends with a count line; given a `tableWidth` it leaves out the least useful
// columns until it fits (naming them on the count line), 0 keeps them all.
// The columns are those of `columns` with a key, in its order.
//
// One camera's fields by the keys scan's JSON gives them, each as text:
// strings as they are (the user id unescaped), numbers and truth values as
// JSON writes them, the flags joined by ", ".
std::vector<std::pair<std::string, std::string>> ListingTexts(const CameraRow& row,
                                                              std::span<const CameraColumn> columns = CameraColumns());
// The flag names of that joined text, in their order; none for "".
std::vector<std::string> ListingFlagNames(const std::string& flagsText);

void WriteCameraList(const CameraTable& table, std::span<const int> rows, ListingFormat format, std::ostream& out,
                     ListingReader reader = ListingReader::kFileOrPipe, std::size_t tableWidth = 0,
                     std::span<const CameraColumn> columns = CameraColumns());
// Every row, in table order.
void WriteCameraList(const CameraTable& table, ListingFormat format, std::ostream& out,
                     ListingReader reader = ListingReader::kFileOrPipe);
// The same as a text, e.g. for a file.
std::string CameraListText(const CameraTable& table, std::span<const int> rows, ListingFormat format,
                           ListingReader reader = ListingReader::kFileOrPipe,
                           std::span<const CameraColumn> columns = CameraColumns());

// The JSON or CSV of WriteCameraList a few rows at a time, for a list too long
// to write in one go: Begin, then Add for each row in the order to write them,
// then End. The text is the same as WriteCameraList writes.
class CameraListWriter {
 public:
  CameraListWriter(ListingFormat format, ListingReader reader = ListingReader::kFileOrPipe,
                   std::span<const CameraColumn> columns = CameraColumns());
  void Begin(std::string& out);
  void Add(const CameraRow& row, std::string& out);
  void End(std::string& out);

 private:
  ListingFormat m_format;  // Json or Csv
  ListingReader m_reader;
  std::vector<const CameraColumn*> m_columns;  // those with a key, in order
  int m_rows = 0;
};

// The rows `rows` as tab-separated text for the clipboard: a line of `titles`
// (one a column, in column order; a missing one is left empty), then a line a
// row with every column's text as the window shows it. Each line ends "\n"; a
// tab, CR or LF inside a text becomes a space, and a text cell is guarded
// against being run as a formula as in CSV (number cells pass as they are).
std::string CopyText(const CameraTable& table, std::span<const int> rows, std::span<const std::string> titles);

}  // namespace norvane

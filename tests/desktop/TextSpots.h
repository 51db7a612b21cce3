// Every text a window shows, each with the room its control gives it, the
// room it needs by the control's font, and the palette colours it is painted
// in, measured as the style lays the control out.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>
#include <vector>

class QModelIndex;
class QTableView;
class QWidget;

namespace norvane::testing {

struct TextSpot {
  QString control;  // the control's class and its name (object name or accessible name)
  QString text;
  const QWidget* painter;  // the widget that paints the text; the rectangles are in its coordinates
  QRect room;              // where the control lets the text go
  QRect textRect;          // where the text goes, by its advance and the font's height
  QColor ink;              // the palette colour of the text
  QColor ground;           // the palette colour behind it
  // Whether its contrast counts: not for an inactive control (as the
  // guidelines say), yet for a disabled field whose text is information (a
  // count); not for the selected rows, which show the theme's own selection
  // colours.
  bool contrastCounts;

  bool Fits() const { return room.contains(textRect); }
  QString Describe() const;
};

// The texts of the visible controls of `window`: labels, buttons, check and
// radio boxes, fields, lists, group titles, the table's header sections and
// the cells of its first `cellRows` rows, each as far as it is in view.
std::vector<TextSpot> TextSpots(const QWidget& window, int cellRows);

// The font `table` draws a cell in: what the cell's font role sets, over the
// table's own font.
QFont CellFont(const QTableView& table, const QModelIndex& index);
// Every cell of `table`, in view or not, whose text its column cuts short in
// the font the cell is drawn in, one a line naming the row, column and widths.
QStringList CutCells(const QTableView& table);

}  // namespace norvane::testing

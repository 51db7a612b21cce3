// Sizes the camera table's columns to their texts as rows arrive and change,
// so that a MAC address or a mask is never cut short, in whichever look a row
// takes (a new camera's bold, a gone one's italic). A column the operator
// has resized keeps the operator's width while the program runs; the order
// the operator dragged the columns into is the header's and stays too.
#pragma once

#include <QFont>
#include <QObject>
#include <array>
#include <vector>

class QAbstractItemModel;
class QTableView;

namespace norvane::qt {

class ColumnFitter final : public QObject {
  Q_OBJECT
 public:
  // `rows` holds every row (shown or not), so a column fits a row that the
  // filter shows later too. `rowLooks` are the fonts the rows may be drawn in
  // besides the view's own, as their font role gives them (only what they set
  // differs from the view's font): every text is fitted to the widest of them,
  // so a row that turns bold after a scan is never cut and the columns do not
  // move when it does.
  ColumnFitter(QTableView& view, const QAbstractItemModel& rows, const std::vector<QFont>& rowLooks);

  // Measures rows that came without an insertion of their own (with a reset
  // of the model).
  void MeasureRows(int firstRow, int lastRow);

  // The width column `column` needs for its title and its widest text.
  int WantedWidth(int column) const;
  // Whether the operator has set the column's width.
  bool IsOperatorSized(int column) const { return m_operatorSized[static_cast<std::size_t>(column)]; }

 private:
  void Measure(int firstRow, int lastRow, int firstColumn, int lastColumn);
  // The width of `text` in the widest of the rows' fonts. ASCII texts (nearly
  // all of them) add up their characters' advances from a table, which is
  // never narrower than the shaped text (kerning only pulls letters together)
  // and spares shaping a text for every cell of thousands of rows; others are
  // shaped. The advances are kept unrounded: of a bold font, rounded ones add
  // up to a few pixels less than the text takes.
  int TextWidth(const QString& text) const;
  void Forget();
  // Sizes are applied once per pass of the event loop, however many rows came.
  void ScheduleFit();
  void Fit();

  QTableView& m_view;
  const QAbstractItemModel& m_rows;
  int m_cellMargins = 0;
  struct Look {
    QFont font;
    std::array<qreal, 128> asciiAdvance{};
  };
  std::vector<Look> m_looks;      // the view's font first
  std::vector<int> m_widestText;  // per column, in pixels
  std::vector<bool> m_operatorSized;
  bool m_fitting = false;
  bool m_fitScheduled = false;
};

}  // namespace norvane::qt

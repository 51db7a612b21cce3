// Sizes the camera table's columns to their texts as rows arrive and change,
// so that a MAC address or a mask is never cut short. A column the operator
// has resized keeps the operator's width while the program runs; the order
// the operator dragged the columns into is the header's and stays too.
#pragma once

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
  // filter shows later too.
  ColumnFitter(QTableView& view, const QAbstractItemModel& rows);

  // The width column `column` needs for its title and its widest text.
  int WantedWidth(int column) const;
  // Whether the operator has set the column's width.
  bool IsOperatorSized(int column) const { return m_operatorSized[static_cast<std::size_t>(column)]; }

 private:
  void Measure(int firstRow, int lastRow, int firstColumn, int lastColumn);
  // The width of `text` in the table's font. ASCII texts (nearly all of them)
  // add up their characters' advances from a table, which is never narrower
  // than the shaped text (kerning only pulls letters together) and spares
  // shaping a text for every cell of thousands of rows; others are shaped.
  int TextWidth(const QString& text) const;
  void Forget();
  // Sizes are applied once per pass of the event loop, however many rows came.
  void ScheduleFit();
  void Fit();

  QTableView& m_view;
  const QAbstractItemModel& m_rows;
  int m_cellMargins = 0;
  std::array<int, 128> m_asciiAdvance{};
  std::vector<int> m_widestText;  // per column, in pixels
  std::vector<bool> m_operatorSized;
  bool m_fitting = false;
  bool m_fitScheduled = false;
};

}  // namespace norvane::qt

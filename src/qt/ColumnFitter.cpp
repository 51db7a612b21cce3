/*
 * Keeps a running maximum text width per column and turns it into section widths. Model signals
 * lead to Measure, which raises the maxima and, when one grew, asks ScheduleFit for a deferred
 * Fit; a changed header goes straight to ScheduleFit. Fit combines the maxima with the header's
 * size hints and leaves out columns marked as operator-sized. The per-column vectors are sized
 * once at construction, so the model must have its columns by then and keep their number.
 */
#include "qt/ColumnFitter.h"

#include <QAbstractItemModel>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace norvane::qt {

ColumnFitter::ColumnFitter(QTableView& view, const QAbstractItemModel& rows, const std::vector<QFont>& rowLooks)
    : QObject(&view),
      m_view(view),
      m_rows(rows),
      m_widestText(static_cast<std::size_t>(rows.columnCount()), 0),
      m_operatorSized(static_cast<std::size_t>(rows.columnCount()), false) {
  // The item view keeps this margin on either side of a cell's text, and the
  // grid line takes one more pixel.
  const int textMargin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
  // A style margin of 2 makes textMargin 3, so 2 * 3 + 2 adds 8 pixels to each text.
  m_cellMargins = 2 * textMargin + 2;
  // A row's font is drawn as the item view draws it: what the row's font sets,
  // over the view's own.
  m_looks.push_back({view.font(), {}});
  for (const QFont& look : rowLooks) m_looks.push_back({look.resolve(view.font()), {}});
  for (Look& look : m_looks) {
    const QFontMetricsF metrics(look.font);
    // Covers the printable characters 32 to 126; the other entries stay 0, so TextWidth must not
    // use the table for a text holding any of them.
    for (int c = 32; c < 127; ++c) look.asciiAdvance[static_cast<std::size_t>(c)] = metrics.horizontalAdvance(QChar(c));
  }
  connect(&rows, &QAbstractItemModel::rowsInserted, this,
          [this](const QModelIndex&, int first, int last) { Measure(first, last, 0, m_rows.columnCount() - 1); });
  connect(&rows, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
    Measure(from.row(), to.row(), from.column(), to.column());
  });
  // A reset reorders the rows, whose texts were measured, or empties the table:
  // the columns keep their widths until the next rows arrive.
  connect(&rows, &QAbstractItemModel::modelReset, this, [this] {
    if (m_rows.rowCount() == 0) Forget();
  });
  connect(&rows, &QAbstractItemModel::headerDataChanged, this, &ColumnFitter::ScheduleFit);
  // Every resize outside Fit counts as the operator's, so code that sets starting widths has to do
  // it before this connection is made.
  connect(view.horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column) {
    if (!m_fitting && column >= 0 && column < static_cast<int>(m_operatorSized.size())) {
      m_operatorSized[static_cast<std::size_t>(column)] = true;
    }
  });
}

int ColumnFitter::WantedWidth(int column) const {
  return std::max(m_view.horizontalHeader()->sectionSizeHint(column),
                  m_widestText[static_cast<std::size_t>(column)] + m_cellMargins);
}

int ColumnFitter::TextWidth(const QString& text) const {
  const bool ascii = std::all_of(text.begin(), text.end(),
                                 [](QChar c) { return c.unicode() >= 32 && c.unicode() < 127; });
  int widest = 0;
  for (const Look& look : m_looks) {
    qreal width = 0;
    if (ascii) {
      for (QChar c : text) width += look.asciiAdvance[c.unicode()];
    } else {
      width = QFontMetricsF(look.font).horizontalAdvance(text);
    }
    // Rounded up only after summing: 40.2 pixels need 41, and an empty text needs 0.
    widest = std::max(widest, static_cast<int>(std::ceil(width)));
  }
  return widest;
}

void ColumnFitter::MeasureRows(int firstRow, int lastRow) {
  if (firstRow <= lastRow) Measure(firstRow, lastRow, 0, m_rows.columnCount() - 1);
}

void ColumnFitter::Measure(int firstRow, int lastRow, int firstColumn, int lastColumn) {
  bool wider = false;
  for (int column = std::max(firstColumn, 0); column <= lastColumn && column < m_rows.columnCount(); ++column) {
    int& widest = m_widestText[static_cast<std::size_t>(column)];
    for (int row = firstRow; row <= lastRow; ++row) {
      const int width = TextWidth(m_rows.index(row, column).data().toString());
      // Maxima only grow here, so a text that gets shorter leaves its column as wide as before.
      if (width > widest) {
        widest = width;
        wider = true;
      }
    }
  }
  if (wider) ScheduleFit();
}

void ColumnFitter::Forget() { std::fill(m_widestText.begin(), m_widestText.end(), 0); }

void ColumnFitter::ScheduleFit() {
  if (m_fitScheduled) return;
  m_fitScheduled = true;
  QTimer::singleShot(0, this, &ColumnFitter::Fit);
}

void ColumnFitter::Fit() {
  // Cleared before the early return, as a flag left set would make ScheduleFit ignore every later
  // request.
  m_fitScheduled = false;
  if (m_rows.rowCount() == 0) return;  // widths stay as they were until rows arrive
  QHeaderView* header = m_view.horizontalHeader();
  // resizeSection emits sectionResized before it returns; without this flag the fitter's own
  // resize would mark the column as operator-sized.
  m_fitting = true;
  for (int column = 0; column < m_rows.columnCount(); ++column) {
    const int wanted = WantedWidth(column);
    if (!IsOperatorSized(column) && header->sectionSize(column) != wanted) header->resizeSection(column, wanted);
  }
  m_fitting = false;
}

}  // namespace norvane::qt

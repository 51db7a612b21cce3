/*
 * Walks the visible widgets inside a window and records, for each text they show, the room it has,
 * the rectangle it needs, its ink and ground by palette role, and whether its contrast counts.
 * TextSpots picks a helper by widget class; the helpers for styled controls rebuild the style
 * option such a control paints with, ask the style for the room, and append to one shared vector.
 * CutCells is a separate check that works from column widths alone. The spots keep plain pointers
 * to the painting widgets, so they must not outlive the window.
 */
#include "TextSpots.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTableView>

namespace norvane::testing {

namespace {

// Disabled wins over the window's state. An enabled widget changes group when its window gains or
// loses activation, so spots compared with a grabbed image must be taken in the same state as the
// grab.
QPalette::ColorGroup GroupOf(const QWidget& widget) {
  if (!widget.isEnabled()) return QPalette::Disabled;
  return widget.isActiveWindow() ? QPalette::Active : QPalette::Inactive;
}

QColor RoleColour(const QWidget& widget, QPalette::ColorRole role) {
  return widget.palette().color(GroupOf(widget), role);
}

// A widget that fills no background of its own shows the nearest one's that does.
QColor GroundBehind(const QWidget& widget) {
  // A widget without a parent is a window, so the loop ends before parentWidget() could give null.
  // The colour then comes from the filler's own role and group, not from those of the widget asked
  // about.
  const QWidget* filler = &widget;
  while (!filler->isWindow() && !filler->autoFillBackground()) filler = filler->parentWidget();
  return RoleColour(*filler, filler->backgroundRole());
}

QString NameOf(const QWidget& widget) {
  const QString name = !widget.objectName().isEmpty() ? widget.objectName() : widget.accessibleName();
  return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(widget.metaObject()->className()), name);
}

// The size is kept even when it exceeds the room, so a text that is too big sticks out: 120 px
// centred in a room 100 wide at x = 10 starts at 10 + 50 - 60 = 0 and ends 10 px past the right
// side. Left-to-right is fixed, so alignments are never mirrored.
QRect Placed(Qt::Alignment alignment, const QSize& size, const QRect& room) {
  return QStyle::alignedRect(Qt::LeftToRight, alignment, size, room);
}

// A spot for `widget`'s own text, painted by itself, in its foreground role on what is behind it.
TextSpot OwnSpot(const QWidget& widget, const QString& text, const QRect& room, const QRect& textRect) {
  // The last value decides whether contrast counts: a disabled widget's text is still checked for
  // fit, but not for contrast.
  return {NameOf(widget),
          text,
          &widget,
          room,
          textRect,
          RoleColour(widget, widget.foregroundRole()),
          GroundBehind(widget),
          widget.isEnabled()};
}

void AddLabel(const QLabel& label, std::vector<TextSpot>& spots) {
  const int margin = label.margin();
  // contentsRect() already leaves out the label's frame; its margin is a separate setting and has
  // to come off as well.
  const QRect room = label.contentsRect().adjusted(margin, margin, -margin, -margin);
  const QFontMetrics metrics = label.fontMetrics();
  const int flags = label.wordWrap() ? Qt::TextWordWrap : 0;
  // The near endless height lets a wrapped text grow as tall as the room's width makes it. Two
  // lines of 16 px in a room 20 px tall then measure 32 and show as too tall, rather than being
  // cut to the room here.
  const QSize size = metrics.boundingRect(QRect(0, 0, room.width(), 100000), flags, label.text()).size();
  spots.push_back(OwnSpot(label, label.text(), room, Placed(label.alignment(), size, room)));
}

void AddButton(const QAbstractButton& button, std::vector<TextSpot>& spots) {
  QStyleOptionButton option;
  option.initFrom(&button);
  option.text = button.text();
  // Measures the text as painted, with the mnemonic's ampersand left out: "&Save" is as wide as
  // "Save".
  const QSize size = button.fontMetrics().size(Qt::TextShowMnemonic, button.text());
  if (const auto* push = qobject_cast<const QPushButton*>(&button)) {
    // A style may keep space for the default button's frame, which narrows the contents, so both
    // features must be set before the style is asked for the room.
    if (push->autoDefault()) option.features |= QStyleOptionButton::AutoDefaultButton;
    if (push->isDefault()) option.features |= QStyleOptionButton::DefaultButton;
    const QRect room = button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
    spots.push_back({NameOf(button), button.text(), &button, room, Placed(Qt::AlignCenter, size, room),
                     RoleColour(button, QPalette::ButtonText), RoleColour(button, QPalette::Button),
                     button.isEnabled()});
    return;
  }
  const bool check = qobject_cast<const QCheckBox*>(&button) != nullptr;
  const bool radio = qobject_cast<const QRadioButton*>(&button) != nullptr;
  // Other kinds of button, a QToolButton for instance, yield no spot.
  if (!check && !radio) return;
  const QRect room = button.style()->subElementRect(
      check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &option, &button);
  spots.push_back(OwnSpot(button, button.text(), room, Placed(Qt::AlignLeft | Qt::AlignVCenter, size, room)));
}

void AddLineEdit(const QLineEdit& edit, std::vector<TextSpot>& spots) {
  // As QLineEdit::paintEvent places its line: inside the style's contents,
  // less the text margins, 2 px either side.
  QStyleOptionFrame option;
  option.initFrom(&edit);
  option.rect = edit.contentsRect();
  // A frameless field gets width 0, so that the style takes no frame off the contents.
  option.lineWidth = edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit) : 0;
  option.state |= QStyle::State_Sunken;
  if (edit.isReadOnly()) option.state |= QStyle::State_ReadOnly;
  QRect room = edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit);
  room = room.marginsRemoved(edit.textMargins()).adjusted(2, 0, -2, 0);
  const QFontMetrics metrics = edit.fontMetrics();
  // The text as shown, so a password field is measured, and named in messages, by its mask
  // characters and not by its value.
  const QString text = edit.displayText();
  // The line's height is the least that counts, even for a text of low glyphs; glyphs reaching
  // beyond it raise the need.
  const QSize size(metrics.horizontalAdvance(text), std::max(metrics.boundingRect(text).height(), metrics.height()));
  // A disabled field that holds text shows information: its contrast counts.
  spots.push_back({NameOf(edit), text, &edit, room, Placed(edit.alignment(), size, room),
                   RoleColour(edit, QPalette::Text), RoleColour(edit, QPalette::Base), true});
}

void AddComboBox(const QComboBox& list, std::vector<TextSpot>& spots) {
  QStyleOptionComboBox option;
  option.initFrom(&list);
  option.editable = list.isEditable();
  option.frame = list.hasFrame();
  option.currentText = list.currentText();
  option.subControls = QStyle::SC_All;
  // The style draws the current entry 1 px in from the field's sides.
  const QRect room = list.style()
                         ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &list)
                         .adjusted(1, 0, -1, 0);
  // With no flags an ampersand counts as a visible character, unlike in the sizes of buttons and
  // group titles.
  const QSize size = list.fontMetrics().size(0, list.currentText());
  // QComboBox paints its entry with its Text colour on the style's button face.
  spots.push_back({NameOf(list), list.currentText(), &list, room, Placed(Qt::AlignLeft | Qt::AlignVCenter, size, room),
                   RoleColour(list, QPalette::Text), RoleColour(list, QPalette::Button), list.isEnabled()});
}

void AddGroupBox(const QGroupBox& group, std::vector<TextSpot>& spots) {
  QStyleOptionGroupBox option;
  option.initFrom(&group);
  option.text = group.title();
  option.lineWidth = 1;
  option.textAlignment = Qt::Alignment(group.alignment());
  option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
  if (group.isFlat()) option.features |= QStyleOptionFrame::Flat;
  const QRect label = group.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &group);
  // The title is placed in the whole label, while its room is only the part inside the box. With a
  // label of 150 px at x = 8 in a box 120 wide, the room is 112 and a title of 150 sticks out.
  const QSize size = group.fontMetrics().size(Qt::TextShowMnemonic, group.title());
  // The title must lie within the style's label and within the box.
  spots.push_back(OwnSpot(group, group.title(), label.intersected(group.rect()),
                          Placed(Qt::AlignLeft | Qt::AlignVCenter, size, label)));
}

// Demands the whole rectangle, so a cell or section half scrolled out of sight is skipped instead
// of being taken for a cut text.
bool InView(const QWidget& viewport, const QRect& r) { return viewport.rect().contains(r); }

void AddHeader(const QHeaderView& header, std::vector<TextSpot>& spots) {
  const QWidget& viewport = *header.viewport();
  const QFontMetrics metrics = header.fontMetrics();
  for (int section = 0; section < header.count(); ++section) {
    // In the viewport's coordinates, scrolling included, which is why the viewport and not the
    // header is the spot's painter.
    const QRect cell(header.sectionViewportPosition(section), 0, header.sectionSize(section), viewport.height());
    if (header.isSectionHidden(section) || !InView(viewport, cell)) continue;
    QStyleOptionHeader option;
    option.initFrom(&header);
    option.state |= QStyle::State_Horizontal;
    option.orientation = Qt::Horizontal;
    option.rect = cell;
    option.section = section;
    option.text = header.model()->headerData(section, Qt::Horizontal).toString();
    if (header.isSortIndicatorShown() && header.sortIndicatorSection() == section) {
      // Ascending pairs with SortDown, as QHeaderView itself sets it, although the names seem to
      // disagree.
      option.sortIndicator = header.sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortDown
                                                                               : QStyleOptionHeader::SortUp;
    }
    // The label's rectangle leaves the style's margins and any sort arrow out.
    const QRect room = header.style()->subElementRect(QStyle::SE_HeaderLabel, &option, &header);
    const QVariant alignment = header.model()->headerData(section, Qt::Horizontal, Qt::TextAlignmentRole);
    const Qt::Alignment align = alignment.isValid() ? Qt::Alignment(alignment.toInt()) : header.defaultAlignment();
    spots.push_back({QStringLiteral("header section %1").arg(section), option.text, &viewport, room,
                     Placed(align, metrics.size(0, option.text), room), RoleColour(header, QPalette::ButtonText),
                     RoleColour(header, QPalette::Button), header.isEnabled()});
  }
}

// The margin the item view keeps on either side of a cell's text.
int CellTextMargin(const QTableView& table) {
  // With a style metric of 2 this gives 3 px a side, so a cell loses 6 px of its width to margins.
  return table.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &table) + 1;
}

// Looks at no more than the first `rows` rows, and of those only at cells wholly in view. The
// table must have a model, since both it and the selection model are used unchecked.
void AddCells(const QTableView& table, int rows, std::vector<TextSpot>& spots) {
  const QWidget& viewport = *table.viewport();
  const int margin = CellTextMargin(table);
  const QAbstractItemModel& model = *table.model();
  for (int row = 0; row < std::min(rows, model.rowCount()); ++row) {
    for (int column = 0; column < model.columnCount(); ++column) {
      const QModelIndex index = model.index(row, column);
      const QRect cell = table.visualRect(index);
      const QString text = index.data().toString();
      if (text.isEmpty() || table.isColumnHidden(column) || !InView(viewport, cell)) continue;
      const QRect room = cell.adjusted(margin, 0, -margin, 0);
      const QVariant alignment = index.data(Qt::TextAlignmentRole);
      const Qt::Alignment align = alignment.isValid() ? Qt::Alignment(alignment.toInt()) : Qt::AlignLeft;
      // A selected cell is painted in the highlight pair of colours. It is still checked for fit,
      // but its contrast does not count.
      const bool selected = table.selectionModel()->isSelected(index);
      spots.push_back({QStringLiteral("cell %1,%2").arg(row).arg(column), text, &viewport, room,
                       Placed(align | Qt::AlignVCenter, QFontMetrics(CellFont(table, index)).size(0, text), room),
                       RoleColour(table, selected ? QPalette::HighlightedText : QPalette::Text),
                       RoleColour(table, selected ? QPalette::Highlight : QPalette::Base),
                       table.isEnabled() && !selected});
    }
  }
}

}  // namespace

// Both rectangles are in the painter's coordinates, so they compare directly: "text 120x16 at
// (0,2), room 100x16 at (10,2)" overflows by 10 px on either side.
QString TextSpot::Describe() const {
  return QStringLiteral("%1 \"%2\": text %3x%4 at (%5,%6), room %7x%8 at (%9,%10)")
      .arg(control, text)
      .arg(textRect.width())
      .arg(textRect.height())
      .arg(textRect.x())
      .arg(textRect.y())
      .arg(room.width())
      .arg(room.height())
      .arg(room.x())
      .arg(room.y());
}

// The model's font may set only some attributes; resolve() fills the rest from the table's font. A
// font that only asks for bold thus keeps the table's family and size. AddCells and CutCells both
// measure with it.
QFont CellFont(const QTableView& table, const QModelIndex& index) {
  const QVariant font = index.data(Qt::FontRole);
  return font.isValid() ? font.value<QFont>().resolve(table.font()) : table.font();
}

// Covers every row of the model, in view or not, because it needs only the column widths and no
// painted geometry.
QStringList CutCells(const QTableView& table) {
  QStringList cut;
  // The grid line takes a pixel of each cell.
  const int margins = 2 * CellTextMargin(table) + (table.showGrid() ? 1 : 0);
  const QAbstractItemModel& model = *table.model();
  for (int row = 0; row < model.rowCount(); ++row) {
    for (int column = 0; column < model.columnCount(); ++column) {
      const QModelIndex index = model.index(row, column);
      const QString text = index.data().toString();
      const QFont font = CellFont(table, index);
      const int needs = QFontMetrics(font).horizontalAdvance(text);
      // A column of 100 px with 3 px margins and a grid has 100 - 7 = 93 px left: a text of 93
      // passes, one of 94 is listed.
      const int room = table.columnWidth(column) - margins;
      if (table.isColumnHidden(column) || needs <= room) continue;
      cut << QStringLiteral("row %1 column %2 \"%3\"%4: needs %5, has %6")
                 .arg(row)
                 .arg(column)
                 .arg(text, font.bold()     ? QStringLiteral(" bold")
                            : font.italic() ? QStringLiteral(" italic")
                                            : QString())
                 .arg(needs)
                 .arg(room);
    }
  }
  return cut;
}

// The window must be shown first, as isVisible() is false for every child of a hidden one. A
// table's horizontal header is a child widget of its own and gets its spots through its own
// branch; vertical headers get none. Empty texts are left out, having nothing to fit or to
// contrast. `cellRows` limits each table separately.
std::vector<TextSpot> TextSpots(const QWidget& window, int cellRows) {
  std::vector<TextSpot> spots;
  for (const QWidget* widget : window.findChildren<QWidget*>()) {
    if (!widget->isVisible()) continue;
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
      if (!label->text().isEmpty()) AddLabel(*label, spots);
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
      if (!button->text().isEmpty()) AddButton(*button, spots);
    } else if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
      if (!edit->displayText().isEmpty()) AddLineEdit(*edit, spots);
    } else if (const auto* list = qobject_cast<const QComboBox*>(widget)) {
      if (!list->currentText().isEmpty()) AddComboBox(*list, spots);
    } else if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
      if (!group->title().isEmpty()) AddGroupBox(*group, spots);
    } else if (const auto* header = qobject_cast<const QHeaderView*>(widget)) {
      if (header->orientation() == Qt::Horizontal) AddHeader(*header, spots);
    } else if (const auto* table = qobject_cast<const QTableView*>(widget)) {
      AddCells(*table, cellRows, spots);
    }
  }
  return spots;
}

}  // namespace norvane::testing

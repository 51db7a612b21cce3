#include "qt/MainWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QTableView>
#include <QUrl>

#include "qt/AccessibleTexts.h"
#include "qt/AppIcon.h"
#include "qt/CameraTableModel.h"
#include "qt/ColumnFitter.h"
#include "qt/ColumnWidths.h"
#include "qt/DialogUnits.h"
#include "qt/InterfaceChooser.h"
#include "qt/MainWindowLayout.h"
#include "qt/PopupControls.h"
#include "qt/QtText.h"
#include "qt/ShownRowsModel.h"
#include "qt/ShownText.h"
#include "qt/TabOrder.h"
#include "qt/TranslatedPhrases.h"
#include "res/ControlIds.h"

namespace norvane::qt {

MainWindow::MainWindow(EventLoop& loop, CameraTransport& transport, UpdateBackend& updates, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      m_dlg(
          std::make_unique<CNorvaneDlg>(CNorvaneDlg::Ports{loop, transport, *this, *this, m_dialogs, *this, updates})) {
  UsePhrases(TranslatedPhrases());  // before the core builds its first status line
  setWindowTitle(QString::fromLatin1(kWindowTitle));
  setWindowIcon(MakeAppIcon());
  const QFont font = DialogFont();
  setFont(font);
  BuildControls();
  BuildFilterBar();
  // The marks of a whole scan against the inventory, as the core hands them on.
  m_marksShown = m_dlg->events.inventoryMarks.Connect([this] {
    m_model->SetScanMarks(m_dlg->InventoryMarks());
    // The gone cameras' rows come after the table's own, with the marks.
    m_fitter->MeasureRows(m_dlg->Table().RowCount(), m_model->rowCount() - 1);
  });
  ApplyAccessibleTexts(*this, MainWindowAccessibleTexts(), [this](int id) { return Control(id); });
  ChainFocus();
  const DialogUnits du(font);
  m_classicSize = QSize(du.X(kWindowWidthDu), du.Y(kWindowHeightDu));
  setMinimumSize(m_classicSize);
  resize(OpeningSize());

  auto* findChord = new QShortcut(QKeySequence::Find, this);
  connect(findChord, &QShortcut::activated, this, &MainWindow::ShowFilter);
  // A text field with the focus copies its own text; the table copies its selected rows.
  auto* copyChord = new QShortcut(QKeySequence::Copy, m_table, nullptr, nullptr, Qt::WidgetShortcut);
  connect(copyChord, &QShortcut::activated, this, [this] { m_dlg->CopySelectedRows(); });
  auto* saveChord = new QShortcut(QKeySequence::Save, this);
  connect(saveChord, &QShortcut::activated, this, [this] { m_dlg->ExportRows(); });

  // Admin mode: shows the MAC button.
  auto* adminChord = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+A")), this);
  connect(adminChord, &QShortcut::activated, this, [this] { m_dlg->SetAdminMode(!m_dlg->IsAdminMode()); });

  // Return and Escape are taken away from every control of this window.
  qApp->installEventFilter(this);
  m_dlg->OnInitDialog();
}

MainWindow::~MainWindow() {
  qApp->removeEventFilter(this);
  m_marksShown.Disconnect();  // the model goes first
  m_dlg->OnDestroy();
  m_table->setModel(nullptr);
}

// Each widget is kept in m_placed with its classic rectangle for PlaceControls; those with an id
// of 0 or more also go into m_controls, where the core's calls find them.
void MainWindow::BuildControls() {
  const DialogUnits du(font());
  for (const ControlSpec& spec : MainWindowControls()) {
    const QRect geometry = du.Rect(spec.x, spec.y, spec.width, spec.height);
    QWidget* widget = nullptr;
    switch (spec.kind) {
      case ControlKind::Label: widget = new QLabel(this); break;
      case ControlKind::GroupBox: widget = new QGroupBox(this); break;
      case ControlKind::Frame: {
        auto* frame = new QFrame(this);
        frame->setFrameStyle(QFrame::Box | QFrame::Plain);
        widget = frame;
        break;
      }
      case ControlKind::Button: {
        auto* button = new QPushButton(this);
        button->setAutoDefault(false);
        const int id = spec.id;
        connect(button, &QPushButton::clicked, this, [this, id] { m_dlg->OnCommandButton(id); });
        widget = button;
        break;
      }
      case ControlKind::Edit: widget = new QLineEdit(this); break;
      case ControlKind::Progress: {
        auto* progress = new QProgressBar(this);
        progress->setTextVisible(false);
        widget = progress;
        break;
      }
      case ControlKind::Table: widget = BuildTable(geometry); break;
      case ControlKind::InterfaceChoice: widget = new InterfaceChooser(this); break;
    }
    // Captions are shown in the user's language; the core keeps reading them in English.
    qt::SetControlText(*widget, spec.text, kMainWindowContext);
    DescribeStaticControl(*widget);
    widget->setGeometry(geometry);
    m_placed.push_back({widget, geometry, AnchorOf(spec)});
    widget->setEnabled(spec.enabled);
    widget->setVisible(spec.visible);
    if (spec.id >= 0) {
      widget->setObjectName(QString::number(spec.id));
      m_controls[spec.id] = widget;
    }
  }
}

QTableView* MainWindow::BuildTable(const QRect& geometry) {
  m_table = new QTableView(this);
  m_model = std::make_unique<CameraTableModel>(m_dlg->Table());
  // A camera the update did not bring to the new firmware says why in its UPDATE cell's tip.
  m_model->SetUpdateTip([this](const CameraRow& row) {
    const CameraRollout* camera = m_dlg->Rollouts().Report().Find(row.packet.Get(fields::macAddr));
    if (camera == nullptr || camera->reason.empty()) return QString();
    return ToQString(std::string(ToString(camera->outcome)) + ": " + camera->reason);
  });
  m_shown = new ShownRowsModel(m_dlg->Table(), *m_model, m_table);
  m_table->setModel(m_shown);
  m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_table->setShowGrid(true);
  m_table->setSortingEnabled(false);  // the core sorts
  m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_table->setWordWrap(false);
  // Tab leaves the table for the next control instead of walking its cells.
  m_table->setTabKeyNavigation(false);
  m_table->verticalHeader()->hide();
  m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 4);
  m_table->horizontalHeader()->setHighlightSections(false);
  // The column titles never show the selection, but a header that shares the
  // table's selection asks at every paint after a change whether each whole
  // column is selected, which walks every row: some 15 ms for 20,000 rows.
  // Its own selection, always empty, answers at once.
  m_table->horizontalHeader()->setSelectionModel(new QItemSelectionModel(m_shown, m_table->horizontalHeader()));
  m_table->horizontalHeader()->setSectionsClickable(true);
  m_table->horizontalHeader()->setSectionsMovable(true);  // clicks still sort by the column's own index
  for (int column = 0; column < kColumnCount; ++column) {
    m_table->setColumnWidth(column, StartingColumnWidth(column, m_table->fontMetrics()));
  }
  m_fitter = new ColumnFitter(*m_table, *m_model,
                              {CameraTableModel::NewCameraFont(), CameraTableModel::GoneCameraFont()});
  m_table->setGeometry(geometry);
  // Why no camera is listed after a scan, in a place of its own above the
  // table: the gone cameras' rows may fill the table, and a note painted
  // over them would hide both.
  m_emptyTableNote = new QLabel(this);
  m_emptyTableNote->setObjectName(QStringLiteral("emptyTableNote"));
  m_emptyTableNote->setWordWrap(true);
  m_emptyTableNote->setAlignment(Qt::AlignCenter);
  m_emptyTableNote->setTextFormat(Qt::PlainText);
  m_emptyTableNote->setTextInteractionFlags(Qt::TextSelectableByMouse);
  m_emptyTableNote->setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
  m_emptyTableNote->setMargin(DialogUnits(font()).Y(3));
  m_emptyTableNote->setAccessibleName(tr("Why no camera is listed"));
  m_emptyTableNote->setAccessibleDescription(tr("What the last scan found wrong, and what to check"));
  m_emptyTableNote->hide();
  connect(m_table->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int column) { m_dlg->OnColumnClick(column); });
  connect(m_table, &QTableView::doubleClicked, this, [this] { m_dlg->OnTableDoubleClick(); });
  m_table->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(m_table, &QTableView::customContextMenuRequested, this, [this] { m_dlg->OnTableRightClick(); });
  connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, &MainWindow::OnSelectionChanged);
  connect(m_model.get(), &CameraTableModel::selectionToRestore, this, &MainWindow::RestoreSelection);
  for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
    connect(m_shown, signal, this, &MainWindow::ShowFilterCount);
  }
  connect(m_shown, &QAbstractItemModel::modelReset, this, &MainWindow::ShowFilterCount);
  connect(m_shown, &QAbstractItemModel::layoutChanged, this, &MainWindow::ShowFilterCount);
  return m_table;
}

// The bar is made hidden; ShowFilter shows and places it. Typing sets the filter on the core's
// table, while the check box goes to m_shown.
void MainWindow::BuildFilterBar() {
  m_filterField = new QLineEdit(this);
  m_filterField->setObjectName(QStringLiteral("filter"));
  m_filterField->setPlaceholderText(tr("Filter: any column"));
  m_filterField->setAccessibleName(tr("Filter"));
  m_filterField->setAccessibleDescription(
      tr("Shows only the rows that hold this text in any column; Escape clears it and shows every row"));
  m_filterField->setClearButtonEnabled(true);
  m_filterCount = new QLabel(this);
  m_filterCount->setObjectName(QStringLiteral("filterCount"));
  m_filterCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  m_filterCount->setAccessibleName(tr("Rows shown"));
  m_filterCount->setAccessibleDescription(tr("How many of the listed rows the filter shows"));
  m_hideGone = new QCheckBox(tr("Hide gone cameras"), this);
  m_hideGone->setObjectName(QStringLiteral("hideGone"));
  m_hideGone->setAccessibleDescription(
      tr("Hides the greyed rows of the cameras the last scan did not find again, which no command reaches"));
  connect(m_hideGone, &QCheckBox::toggled, this, [this](bool hide) {
    m_shown->SetHideGone(hide);
    ShowFilterCount();
  });
  m_filterField->hide();
  m_filterCount->hide();
  m_hideGone->hide();
  connect(m_filterField, &QLineEdit::textChanged, this, [this](const QString& text) {
    m_dlg->Table().SetFilter(text.toStdString());
    ShowFilterCount();
  });
}

// Lines the field's right edge up with the table's. QRect::right() is the last pixel inside, hence
// the + 1: a table starting at 10 and 600 wide has right() 609, and a field 200 wide starts at 609
// - 200 + 1 = 410 and also ends at 609.
QRect MainWindow::FilterFieldPlace() const {
  const DialogUnits du(font());
  const QRect table = m_table->geometry();
  return QRect(table.right() - du.X(150) + 1, du.Y(8), du.X(150), du.Y(12));
}

// Orders by the classic rectangles. FilterFieldPlace reads the table's live geometry, so this runs
// before the first resize, while the two still agree.
void MainWindow::ChainFocus() {
  // The filter field sits above the table, so it comes first when shown.
  std::vector<PlacedControl> controls = {{m_hideGone, FilterFieldPlace()}, {m_filterField, FilterFieldPlace()}};
  for (const Placed& placed : m_placed) controls.push_back({placed.widget, placed.classic});
  ChainInReadingOrder(std::move(controls));
}

void MainWindow::ShowFilter() {
  m_filterField->show();
  m_filterCount->show();
  m_hideGone->show();
  PlaceControls();
  ShowFilterCount();
  m_filterField->setFocus(Qt::ShortcutFocusReason);
  m_filterField->selectAll();
}

// Clearing the field and the box is what lifts the filter: their change signals pass the empty
// text to the core's table and false to m_shown. Hiding them alone would leave rows missing with
// nothing on screen to say why.
void MainWindow::HideFilter() {
  m_filterField->clear();
  m_hideGone->setChecked(false);
  m_filterField->hide();
  m_filterCount->hide();
  m_hideGone->hide();
  m_table->setFocus(Qt::OtherFocusReason);
}

void MainWindow::ShowFilterCount() {
  if (!m_filterCount->isVisible()) return;
  const CameraTable& table = m_dlg->Table();
  m_filterCount->setText(tr("%1 of %2 shown").arg(table.ShownCount()).arg(table.RowCount()));
}

// Widens the classic window by what the table lacks to show its columns, frame and scroll bar,
// within the screen but never below the classic width. With a classic width of 640, a table 600
// wide and 700 needed, it asks for 740; a screen 720 wide gives 720, one 500 wide still gives 640.
QSize MainWindow::OpeningSize() const {
  int columns = 0;
  for (int column = 0; column < kColumnCount; ++column) columns += m_table->columnWidth(column);
  const int tableNeeds = columns + 2 * m_table->frameWidth() +
                         m_table->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  QSize size = m_classicSize;
  size.rwidth() += std::max(0, tableNeeds - m_table->width());
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    size.setWidth(std::max(m_classicSize.width(), std::min(size.width(), screen->availableGeometry().width())));
  }
  return size;
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  PlaceControls();
}

void MainWindow::PlaceControls() {
  const int dx = width() - m_classicSize.width();
  const int dy = height() - m_classicSize.height();
  for (const Placed& placed : m_placed) {
    QRect r = placed.classic;
    switch (placed.anchor) {
      case Anchor::Top: break;
      case Anchor::TopWide: r.setWidth(r.width() + dx); break;
      case Anchor::Grow: r.setSize(r.size() + QSize(dx, dy)); break;
      case Anchor::Bottom: r.translate(0, dy); break;
      case Anchor::BottomWide:
        r.translate(0, dy);
        r.setWidth(r.width() + dx);
        break;
      case Anchor::BottomRight: r.translate(dx, dy); break;
    }
    placed.widget->setGeometry(r);
  }
  PlaceEmptyTableNote();
  // The filter bar sits above the table's right end, in the line of the list's title.
  const DialogUnits du(font());
  const QRect field = FilterFieldPlace();
  m_filterField->setGeometry(field);
  m_filterCount->setGeometry(field.left() - du.X(104), field.top(), du.X(100), field.height());
  const int optionWidth = m_hideGone->sizeHint().width();
  m_hideGone->setGeometry(m_filterCount->geometry().left() - du.X(4) - optionWidth, field.top(), optionWidth,
                          field.height());
  if (!m_statusText.isEmpty()) ShowStatusLine();  // elided anew to its new width
}

void MainWindow::PlaceEmptyTableNote() {
  if (m_emptyTableNote->isHidden()) return;
  // The note takes the top of the table's place, as high as its text needs
  // (at most half of it), and the table the rest.
  const QRect area = m_table->geometry();
  const int height = std::min(m_emptyTableNote->heightForWidth(area.width()), area.height() / 2);
  m_emptyTableNote->setGeometry(area.left(), area.top(), area.width(), height);
  m_table->setGeometry(area.adjusted(0, height + DialogUnits(font()).Y(2), 0, 0));
}

// Carries the user's selection into the core's table. Qt reports only the changes, so rows in
// neither set keep their marks. The row numbers are the view's: TableRow translates them, and a
// result outside the table is skipped.
void MainWindow::OnSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
  if (m_restoringSelection) return;
  CameraTable& table = m_dlg->Table();
  auto mark = [&](const QItemSelection& ranges, bool on) {
    for (const QItemSelectionRange& range : ranges) {
      for (int shown = range.top(); shown <= range.bottom(); ++shown) {
        const int row = m_shown->TableRow(shown);
        if (row >= 0 && row < table.RowCount()) table.SetSelected(row, on);
      }
    }
  };
  mark(deselected, false);
  mark(selected, true);
}

void MainWindow::RestoreSelection() {
  const CameraTable& table = m_dlg->Table();
  // One range for each run of selected rows that follow each other in the
  // view, not one a row: 20,000 ranges would take the selection model long
  // to merge and the view long to paint.
  QItemSelection selection;
  int first = -1, last = -1;
  auto close = [&] {
    if (first >= 0) selection.select(m_shown->index(first, 0), m_shown->index(last, kColumnCount - 1));
  };
  for (int row = 0; row < table.RowCount(); ++row) {
    if (!table.Row(row).selected) continue;
    const int shown = m_shown->ShownRow(row);
    if (shown < 0) continue;
    if (first >= 0 && shown == last + 1) {
      last = shown;
      continue;
    }
    close();
    first = last = shown;
  }
  close();
  m_restoringSelection = true;
  m_table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
  m_restoringSelection = false;
}

QWidget* MainWindow::Control(int id) const {
  auto it = m_controls.find(id);
  return it == m_controls.end() ? nullptr : it->second;
}

InterfaceChooser* MainWindow::Interfaces() const {
  return static_cast<InterfaceChooser*>(Control(IDC_INTERFACE_CHOICE));
}

void MainWindow::BringToFront() {
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
}

void MainWindow::EnableControl(int id, bool enable) {
  if (QWidget* widget = Control(id)) widget->setEnabled(enable);
}

void MainWindow::SetControlText(int id, std::string_view text) {
  if (id == IDC_STATUS_LINE) {
    SetStatusLine(text);
  } else if (id == IDC_EMPTY_TABLE_NOTE) {
    if (m_emptyTableNote == nullptr) return;
    m_emptyTableNote->setText(ToQString(text));
    m_emptyTableNote->setVisible(!text.empty());
    PlaceControls();  // the table gives the note its room, or takes it back
  } else if (QWidget* widget = Control(id)) {
    qt::SetControlText(*widget, text, kMainWindowContext);
  }
}

void MainWindow::SetStatusLine(std::string_view text) {
  m_statusText = ToQString(text);
  ShowStatusLine();
}

void MainWindow::ShowStatusLine() {
  // Cut to the label's width when the font makes the line wider; the whole
  // line is then its tip, unless the core gave a fuller one.
  auto* label = static_cast<QLabel*>(Control(IDC_STATUS_LINE));
  const QString shown = label->fontMetrics().elidedText(m_statusText, Qt::ElideRight, label->width());
  label->setText(shown);
  // A tip from the core wins; without one, a cut line gets its whole text. The empty QString takes
  // away a tip left by an earlier, longer line.
  label->setToolTip(!m_statusToolTip.isEmpty() ? m_statusToolTip : shown != m_statusText ? m_statusText : QString());
}

std::string MainWindow::GetControlText(int id) const {
  if (id == IDC_STATUS_LINE) return m_statusText.toStdString();  // whole, as the core gave it
  if (id == IDC_EMPTY_TABLE_NOTE) {
    // isHidden() rather than !isVisible(): in a window not yet shown the note is not visible, but
    // unless it was hidden itself its text still counts.
    return m_emptyTableNote != nullptr && !m_emptyTableNote->isHidden() ? m_emptyTableNote->text().toStdString() : "";
  }
  const QWidget* widget = Control(id);
  return widget != nullptr ? ControlText(*widget).toStdString() : std::string();
}

void MainWindow::ShowControl(int id, bool show) {
  if (QWidget* widget = Control(id)) widget->setVisible(show);
}

void MainWindow::SetProgress(int position, int maximum) {
  if (auto* progress = qobject_cast<QProgressBar*>(Control(IDC_SCAN_PROGRESS))) {
    // The range goes first, since QProgressBar ignores a value outside it: going from a maximum of
    // 10 to one of 50 at position 30, an earlier setValue(30) would be lost. A maximum of 0 turns
    // it into a busy bar.
    progress->setRange(0, maximum);
    progress->setValue(position);
  }
}

void MainWindow::EnableHeader(bool enable) { m_table->horizontalHeader()->setEnabled(enable); }

void MainWindow::SetColumnTitle(int column, std::string_view title) { m_model->SetTitle(column, ToQString(title)); }

// The status line's tip is kept aside, because ShowStatusLine sets the label's tip anew at each
// new text or resize and would overwrite one set directly.
void MainWindow::SetToolTip(int id, std::string_view text) {
  if (id == IDC_STATUS_LINE) {
    m_statusToolTip = ToQString(text);
    ShowStatusLine();
  } else if (QWidget* widget = Control(id)) {
    widget->setToolTip(ToQString(text));
  }
}

// exec() runs an event loop of its own, so timers and network events go on and can reach the core
// while the caller still waits here.
void MainWindow::ShowMessage(std::string_view text) {
  QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), ToQString(text), QMessageBox::Ok, this);
  box.exec();
}

void MainWindow::OpenUrl(const std::string& url) {
  // Handed to the desktop's URL handler as a URL, never through a shell.
  const QString address = QString::fromStdString(url);
  if (QDesktopServices::openUrl(QUrl(address))) return;
  // Without a browser (or xdg-open) nothing would happen at all: the operator
  // is told, with the address to open by hand.
  const QString told = tr("No web browser could be started for %1: open it in a browser by hand").arg(address);
  // Set before SetStatusLine, which puts the tip on the label along with the text.
  m_statusToolTip = told;
  SetStatusLine(told.toStdString());
}

// Shows the menu at the mouse pointer and waits for the choice. Id 0 stands both for a separator
// in the list and for nothing chosen in the result, so a real command needs another id.
int MainWindow::TrackPopupMenu(const std::vector<MenuItem>& items) {
  QMenu menu(this);
  for (const MenuItem& item : items) {
    if (item.id == 0) {
      menu.addSeparator();
    } else {
      menu.addAction(Translated(kMainWindowContext, item.text))->setData(item.id);
    }
  }
  const QAction* chosen = menu.exec(QCursor::pos());
  return chosen != nullptr ? chosen->data().toInt() : 0;
}

QString MainWindow::OpenFileFilters(const std::string& filter) {
  // "Title(*.ext)|*.ext|...": the chooser offers each kind by its title and
  // filters on its pattern, which it reads from the parentheses. The title's
  // own "(*.ext)" says the same as the pattern: shown once, not twice.
  const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
  QStringList kinds;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    // The file kind's name is translated, its pattern is not.
    const QString title = Translated(kMainWindowContext, parts[i].section('(', 0, 0).trimmed().toStdString());
    kinds << QStringLiteral("%1 (%2)").arg(title, parts[i + 1]);
  }
  return kinds.join(QStringLiteral(";;"));
}

std::optional<std::string> MainWindow::ChooseOpenFile(const std::string& filter) {
  const QString path = QFileDialog::getOpenFileName(this, QString(), QString(), OpenFileFilters(filter));
  if (path.isEmpty()) return std::nullopt;
  return path.toStdString();
}

// The filter text is the only link between the user's choice and its Kind, so the translated texts
// must differ from one another: of two alike, kindOf finds the first. The result is empty when the
// dialog is cancelled or names no file.
std::optional<ExportChoice> MainWindow::ChooseExportFile(bool offerSelected, bool offerReport) {
  struct Kind {
    QString filter;
    ExportFormat format;
    bool selectedOnly;
  };
  std::vector<Kind> kinds = {{tr("CSV, every row shown (*.csv)"), ExportFormat::Csv, false},
                             {tr("JSON, every row shown (*.json)"), ExportFormat::Json, false}};
  if (offerSelected) {
    kinds.push_back({tr("CSV, the selected rows (*.csv)"), ExportFormat::Csv, true});
    kinds.push_back({tr("JSON, the selected rows (*.json)"), ExportFormat::Json, true});
  }
  if (offerReport) {
    kinds.push_back({tr("Firmware rollout report, JSON (*.json)"), ExportFormat::RolloutReport, false});
  }
  QStringList filters;
  for (const Kind& kind : kinds) filters << kind.filter;
  auto kindOf = [&kinds](const QString& filter) {
    return std::find_if(kinds.begin(), kinds.end(), [&](const Kind& k) { return k.filter == filter; });
  };
  QFileDialog dialog(this, tr("Export"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilters(filters);
  dialog.selectFile(SuggestedExportName(ExportFormat::Csv, QDateTime::currentDateTime()));
  // Each kind of file suggests a name of its own as it is chosen.
  connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& filter) {
    if (const auto kind = kindOf(filter); kind != kinds.end()) {
      dialog.selectFile(SuggestedExportName(kind->format, QDateTime::currentDateTime()));
    }
  });
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  QString path = dialog.selectedFiles().front();
  if (path.isEmpty()) return std::nullopt;
  const auto kind = kindOf(dialog.selectedNameFilter());
  ExportChoice choice;
  choice.format = kind != kinds.end() ? kind->format : ExportFormat::Csv;
  choice.selectedOnly = kind != kinds.end() && kind->selectedOnly;
  const QString suffix = choice.format == ExportFormat::Csv ? QStringLiteral(".csv") : QStringLiteral(".json");
  // Only a name without any suffix gets one: "cameras" becomes "cameras.csv", while "cameras.txt"
  // or "site.v2" stays as typed, whatever the format.
  if (QFileInfo(path).suffix().isEmpty()) path += suffix;
  choice.path = path.toStdString();
  return choice;
}

// Only the report's name holds the time, to the minute: at 09:05 it ends in -0905.json, and two
// reports in the same minute are offered the same name.
QString MainWindow::SuggestedExportName(ExportFormat format, const QDateTime& at) {
  switch (format) {
    case ExportFormat::Csv: return QStringLiteral("cameras.csv");
    case ExportFormat::Json: return QStringLiteral("cameras.json");
    case ExportFormat::RolloutReport:
      return QStringLiteral("rollout-%1.json").arg(at.toString(QStringLiteral("yyyyMMdd-HHmm")));
  }
  return QStringLiteral("cameras.csv");
}

void MainWindow::CopyToClipboard(const std::string& text) { QGuiApplication::clipboard()->setText(ToQString(text)); }

void MainWindow::closeEvent(QCloseEvent* event) {
  m_dlg->OnDestroy();
  event->accept();
}

// Installed on the application, so it sees other windows' events too; the test on window()
// confines it to this one, and Return and Escape still work in message boxes and file dialogs. Qt
// sends a ShortcutOverride ahead of the KeyPress; both are handled, so neither a shortcut nor a
// control gets the key.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
    auto* widget = qobject_cast<QWidget*>(watched);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enterOrEscape = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
    // Comes before the general rule, which would swallow the key without effect. HideFilter waits
    // for the KeyPress, or it would run for the ShortcutOverride as well.
    if (key == Qt::Key_Escape && watched == m_filterField) {
      if (event->type() == QEvent::KeyPress) HideFilter();  // clears it: every row is shown again
      event->accept();
      return true;
    }
    if (enterOrEscape && widget != nullptr && widget->window() == this) {
      event->accept();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace norvane::qt

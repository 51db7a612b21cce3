// The main window: the controls of the window template, driven by the core's
// CNorvaneDlg through the MainView port. Return and Escape never close it.
#pragma once

#include <QDateTime>
#include <QWidget>
#include <map>
#include <memory>
#include <vector>

#include "app/NorvaneDlg.h"
#include "ports/DesktopServices.h"
#include "ports/MainView.h"
#include "ports/MessagePresenter.h"
#include "qt/MainWindowLayout.h"
#include "qt/QtModalDialogs.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QTableView;
class QItemSelection;

namespace norvane::qt {

class CameraTableModel;
class ColumnFitter;
class InterfaceChooser;
class ShownRowsModel;

class MainWindow final : public QWidget, public MainView, public MessagePresenter, public DesktopServices {
  Q_OBJECT
 public:
  // The window over the core's logic, which reaches the cameras through
  // `transport` and `updates` and runs on `loop` (see DesktopProgram).
  MainWindow(EventLoop& loop, CameraTransport& transport, UpdateBackend& updates, QWidget* parent = nullptr);
  ~MainWindow() override;

  CNorvaneDlg& Dialog() { return *m_dlg; }
  QWidget* Control(int id) const;
  // The view of the camera table; its model holds the rows the filter shows.
  QTableView* Table() const { return m_table; }
  // The filter field above the table (Ctrl+F shows it) and its count of shown rows.
  QLineEdit* FilterField() const { return m_filterField; }
  QLabel* FilterCount() const { return m_filterCount; }
  // "Hide gone cameras", beside the filter field: hides the rows of the cameras gone since the last scan.
  QCheckBox* HideGoneOption() const { return m_hideGone; }
  InterfaceChooser* Interfaces() const;
  // Shows the window, un-minimised, in front of the others.
  void BringToFront();

  // MainView
  void EnableControl(int id, bool enable) override;
  void SetControlText(int id, std::string_view text) override;
  std::string GetControlText(int id) const override;
  void ShowControl(int id, bool show) override;
  void SetProgress(int position, int maximum) override;
  void EnableHeader(bool enable) override;
  void SetColumnTitle(int column, std::string_view title) override;
  void SetToolTip(int id, std::string_view text) override;

  // MessagePresenter: a modal message box with an OK button.
  void ShowMessage(std::string_view text) override;

  // DesktopServices
  void OpenUrl(const std::string& url) override;
  int TrackPopupMenu(const std::vector<MenuItem>& items) override;
  std::optional<std::string> ChooseOpenFile(const std::string& filter) override;
  std::optional<ExportChoice> ChooseExportFile(bool offerSelected, bool offerReport) override;
  // The file name the export offers for a kind of file: "cameras.csv",
  // "cameras.json", or a rollout report named after the moment,
  // "rollout-20261218-0915.json", so that reports do not overwrite each other.
  static QString SuggestedExportName(ExportFormat format, const QDateTime& at);
  // The file chooser's filters for the core's "Title(*.ext)|*.ext|..." (each
  // title translated, then its pattern once): "System Files (*.bin)".
  static QString OpenFileFilters(const std::string& filter);
  void CopyToClipboard(const std::string& text) override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  QTableView* BuildTable(const QRect& geometry);
  void BuildFilterBar();
  // Where the filter field goes: above the table's right end, in the line of the list's title.
  QRect FilterFieldPlace() const;
  // Tab goes through the controls in reading order, the filter field first when it shows.
  void ChainFocus();
  // The classic size, or wider when that cannot show every column, as far as the screen allows.
  QSize OpeningSize() const;
  void PlaceControls();
  // The note of an empty scan above the table, when it shows (after PlaceControls has placed the table).
  void PlaceEmptyTableNote();
  void ShowFilter();
  void HideFilter();
  void ShowFilterCount();
  void OnSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
  void RestoreSelection();
  void SetStatusLine(std::string_view text);
  void ShowStatusLine();

  QtModalDialogs m_dialogs{this};
  std::unique_ptr<CNorvaneDlg> m_dlg;
  QLabel* m_emptyTableNote = nullptr;  // owned by the window
  // Declared after the logic so it goes first: it observes the logic's table.
  std::unique_ptr<CameraTableModel> m_model;
  ShownRowsModel* m_shown = nullptr;  // owned by the view
  ColumnFitter* m_fitter = nullptr;   // owned by the view
  Connection m_marksShown;            // the inventory's marks reach the model and the fitter
  std::map<int, QWidget*> m_controls;
  QTableView* m_table = nullptr;
  QLineEdit* m_filterField = nullptr;
  QLabel* m_filterCount = nullptr;
  QCheckBox* m_hideGone = nullptr;
  // Every control with its place in the classic window and how it follows resizing.
  struct Placed {
    QWidget* widget;
    QRect classic;
    Anchor anchor;
  };
  std::vector<Placed> m_placed;
  QSize m_classicSize;
  bool m_restoringSelection = false;
  QString m_statusText, m_statusToolTip;  // as the core gave them
};

}  // namespace norvane::qt

// The main window: the controls of the window template, driven by the core's
// CNorvaneDlg through the MainView port. Return and Escape never close it.
#pragma once

#include <QWidget>
#include <map>
#include <memory>

#include "app/NorvaneDlg.h"
#include "ports/DesktopServices.h"
#include "ports/MainView.h"
#include "ports/MessagePresenter.h"
#include "qt/QtModalDialogs.h"

class QTableView;
class QItemSelection;

namespace norvane::qt {

class CameraTableModel;

class MainWindow final : public QWidget, public MainView, public MessagePresenter, public DesktopServices {
  Q_OBJECT
 public:
  // The window over the core's logic, which reaches the cameras through
  // `transport` and `updates` and runs on `loop` (see DesktopProgram).
  MainWindow(EventLoop& loop, CameraTransport& transport, UpdateBackend& updates, QWidget* parent = nullptr);
  ~MainWindow() override;

  CNorvaneDlg& Dialog() { return *m_dlg; }
  QWidget* Control(int id) const;
  QTableView* Table() const { return m_table; }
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

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  QTableView* BuildTable(const QRect& geometry);
  void OnSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
  void RestoreSelection();
  void SetStatusLine(std::string_view text);
  void ShowStatusLine();

  QtModalDialogs m_dialogs{this};
  std::unique_ptr<CNorvaneDlg> m_dlg;
  // Declared after the logic so it goes first: it observes the logic's table.
  std::unique_ptr<CameraTableModel> m_model;
  std::map<int, QWidget*> m_controls;
  QTableView* m_table = nullptr;
  bool m_restoringSelection = false;
  QString m_statusText, m_statusToolTip;  // as the core gave them
};

}  // namespace norvane::qt

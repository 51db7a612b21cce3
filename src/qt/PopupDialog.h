// The common window of the small modal dialogs over the core's dialog logic:
// a bordered pop-up without a title bar, its picture in the top-left corner,
// its controls placed by the template in dialog units. It is dragged by its
// client area and resized from the square at its bottom-right corner. The
// keyboard cannot answer it (Return, Enter and Escape are swallowed): it answers
// through its two answer buttons (their ids are its result), and as with the
// second when it is closed.
#pragma once

#include <QDialog>
#include <map>
#include <span>

#include "ports/DialogControls.h"
#include "qt/AccessibleTexts.h"
#include "qt/DialogPictures.h"
#include "qt/DialogUnits.h"
#include "qt/PopupControls.h"
#include "qt/WindowDrag.h"

namespace norvane::qt {

// The answer buttons' ids in every template, and the dialog's result.
inline constexpr int kOkButtonId = 1;      // "Apply" / "Yes"
inline constexpr int kCancelButtonId = 2;  // "Cancel" / "No"

struct PopupTemplate {
  int widthDu, heightDu;
  DialogPicture picture;
  std::span<const PopupControlSpec> controls;  // in creation (and tab) order
};

class PopupDialog : public QDialog, public DialogControls {
  Q_OBJECT
 public:
  // Where the picture sits in the client area.
  static constexpr QPoint kPictureTopLeft{10, 10};

  QWidget* Control(int id) const;

  // DialogControls
  void SetText(int id, std::string_view text) override;
  std::string GetText(int id) const override;
  void Show(int id, bool show) override;
  void Enable(int id, bool enable) override;
  void SetChecked(int id, bool checked) override;
  bool IsChecked(int id) const override;

  // The answers: kOkButtonId and kCancelButtonId rather than QDialog's Accepted and Rejected.
  void accept() override;
  void reject() override;

 protected:
  // `texts` name the dialog and its controls for screen readers; their
  // context is the one the dialog's captions are translated in.
  PopupDialog(const PopupTemplate& layout, const WindowAccessibleTexts& texts, QWidget* parent);

  const DialogUnits& Units() const { return m_units; }

  void paintEvent(QPaintEvent* event) override;
  // Orders the focus chain by where the controls are when the dialog opens.
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  // The control the logic names; a warning when the template lacks it.
  QWidget* Required(int id) const;

  const char* m_context;  // the translation context of the captions
  DialogUnits m_units;
  DialogPicture m_picture;
  WindowDrag m_drag{*this};
  std::map<int, QWidget*> m_controls;
};

}  // namespace norvane::qt

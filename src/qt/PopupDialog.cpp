#include "qt/PopupDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

#include "qt/Contrast.h"
#include "qt/QtText.h"
#include "qt/TabOrder.h"
#include "res/ControlIds.h"

namespace norvane::qt {

namespace {

// Controls that only show something: the window can be dragged through them.
bool IsStatic(PopupControlKind kind) {
  return kind == PopupControlKind::Label || kind == PopupControlKind::CentredLabel ||
         kind == PopupControlKind::GroupBox || kind == PopupControlKind::CountField;
}

}  // namespace

PopupDialog::PopupDialog(const PopupTemplate& layout, const WindowAccessibleTexts& texts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      m_context(texts.context),
      m_units(DialogFont()),
      m_picture(layout.picture) {
  setFont(DialogFont());
  setMouseTracking(true);                  // for the resize cursor over the corner square
  auto* choices = new QButtonGroup(this);  // the radio buttons exclude each other
  for (const PopupControlSpec& spec : layout.controls) {
    QWidget* widget = CreatePopupControl(spec, this, m_context);
    widget->setGeometry(m_units.Rect(spec.x, spec.y, spec.width, spec.height));
    widget->setVisible(spec.visible);
    // A press on any other control is that control's, even where it does
    // nothing with it (beside a check box's mark, on an address field's dots).
    if (!IsStatic(spec.kind)) widget->setAttribute(Qt::WA_NoMousePropagation);
    const int id = spec.id;
    if (spec.kind == PopupControlKind::AnswerButton) {
      // The button's id is the dialog's answer.
      connect(static_cast<QPushButton*>(widget), &QPushButton::clicked, this, [this, id] { done(id); });
    }
    if (spec.kind == PopupControlKind::RadioButton) choices->addButton(static_cast<QRadioButton*>(widget));
    if (id >= 0) {
      widget->setObjectName(QString::number(id));
      m_controls[id] = widget;
    }
  }
  // Without a title bar the title is not shown, but a screen reader still says it.
  ApplyAccessibleTexts(*this, texts, [this](int id) { return Control(id); });
  resize(m_units.X(layout.widthDu), m_units.Y(layout.heightDu));
  // However small it is dragged, the corner square and some client area to move it by remain.
  setMinimumSize(2 * WindowDrag::kGripPx, 2 * WindowDrag::kGripPx);
  // The template's first control, the Apply / Yes button, holds the focus at first.
  if (QWidget* first = Control(kOkButtonId)) first->setFocus();
}

QWidget* PopupDialog::Control(int id) const {
  auto it = m_controls.find(id);
  return it == m_controls.end() ? nullptr : it->second;
}

QWidget* PopupDialog::Required(int id) const {
  QWidget* control = Control(id);
  if (control == nullptr) qWarning("norvane: the dialog has no control %d", id);
  return control;
}

void PopupDialog::SetText(int id, std::string_view text) {
  if (QWidget* control = Required(id)) {
    SetControlText(*control, text, m_context);
  }
}

std::string PopupDialog::GetText(int id) const {
  const QWidget* control = Required(id);
  return control == nullptr ? std::string() : ControlText(*control).toStdString();
}

void PopupDialog::Show(int id, bool show) {
  if (QWidget* control = Required(id)) control->setVisible(show);
}

void PopupDialog::Enable(int id, bool enable) {
  if (QWidget* control = Required(id)) control->setEnabled(enable);
}

void PopupDialog::SetChecked(int id, bool checked) {
  auto* button = qobject_cast<QAbstractButton*>(Required(id));
  if (button == nullptr) return;
  // An exclusive group refuses to clear its checked button, but the logic
  // sets each of its choices itself, the cleared one included.
  QButtonGroup* group = button->group();
  const bool exclusive = group != nullptr && group->exclusive();
  if (exclusive) group->setExclusive(false);
  button->setChecked(checked);
  if (exclusive) group->setExclusive(true);
}

bool PopupDialog::IsChecked(int id) const {
  const auto* button = qobject_cast<const QAbstractButton*>(Required(id));
  return button != nullptr && button->isChecked();
}

void PopupDialog::accept() { done(kOkButtonId); }

void PopupDialog::reject() { done(kCancelButtonId); }

void PopupDialog::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  // The thin border sets the pop-up apart from the window behind it: the
  // palette's shadow, or in a dark palette, where the shadow is lost on the
  // window, its window text.
  const QPalette& colours = palette();
  painter.setPen(MostContrasting(colours.color(QPalette::Window),
                                 {colours.color(QPalette::Shadow), colours.color(QPalette::WindowText)}));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  PaintDialogPicture(painter, m_picture, kPictureTopLeft);
}

void PopupDialog::showEvent(QShowEvent* event) {
  // The logic may have moved or shown controls since they were made (the IP
  // change's suggestion row, its compact form).
  std::vector<PlacedControl> controls;
  for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    controls.push_back({control, control->geometry()});
  }
  ChainInReadingOrder(std::move(controls));
  QDialog::showEvent(event);
}

void PopupDialog::keyPressEvent(QKeyEvent* event) {
  // Keys the controls leave unused arrive here; QDialog would let Return
  // press a default button and Escape cancel. The dialog answers only to its
  // buttons and to being closed.
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape: event->accept(); return;
    default: QDialog::keyPressEvent(event);
  }
}

void PopupDialog::mousePressEvent(QMouseEvent* event) {
  if (!m_drag.Press(*event)) QDialog::mousePressEvent(event);
}

void PopupDialog::mouseMoveEvent(QMouseEvent* event) {
  if (!m_drag.Move(*event)) QDialog::mouseMoveEvent(event);
}

void PopupDialog::mouseReleaseEvent(QMouseEvent* event) {
  if (!m_drag.Release(*event)) QDialog::mouseReleaseEvent(event);
}

void PopupDialog::leaveEvent(QEvent* event) {
  m_drag.Leave();
  QDialog::leaveEvent(event);
}

}  // namespace norvane::qt

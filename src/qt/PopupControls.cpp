#include "qt/PopupControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "qt/IpAddressEdit.h"

namespace norvane::qt {

namespace {

// How many cameras are selected: disabled, as the template has it, yet its
// text is information rather than an inactive control's. It keeps the
// palette's active text colour, since a theme's greyed text on a disabled
// field is hard to read (1.6:1 in Fusion's light palette).
class CountField final : public QLineEdit {
 public:
  CountField(const QString& text, QWidget* parent) : QLineEdit(text, parent) {
    setAlignment(Qt::AlignCenter);
    setEnabled(false);
    KeepTextReadable();
  }

 protected:
  void changeEvent(QEvent* event) override {
    QLineEdit::changeEvent(event);
    // A new theme: take its active text colour.
    if (event->type() == QEvent::PaletteChange && !m_adjusting) KeepTextReadable();
  }

 private:
  void KeepTextReadable() {
    // Only this one colour is the field's own; every other it inherits, so
    // that a new theme reaches it.
    QPalette readable;
    readable.setColor(QPalette::Disabled, QPalette::Text, palette().color(QPalette::Active, QPalette::Text));
    m_adjusting = true;
    setPalette(readable);
    m_adjusting = false;
  }

  bool m_adjusting = false;
};

}  // namespace

QWidget* CreatePopupControl(const PopupControlSpec& spec, QWidget* parent) {
  const QString text = QString::fromLatin1(spec.text);
  switch (spec.kind) {
    case PopupControlKind::Label: return new QLabel(text, parent);
    case PopupControlKind::CentredLabel: {
      auto* label = new QLabel(text, parent);
      label->setAlignment(Qt::AlignCenter);
      return label;
    }
    case PopupControlKind::GroupBox: return new QGroupBox(text, parent);
    case PopupControlKind::AnswerButton:
    case PopupControlKind::PushButton: {
      auto* button = new QPushButton(text, parent);
      // Return must not press a button: the dialog answers only to clicks.
      button->setAutoDefault(false);
      return button;
    }
    case PopupControlKind::CountField: return new CountField(text, parent);
    case PopupControlKind::Edit: return new QLineEdit(text, parent);
    case PopupControlKind::RadioButton: return new QRadioButton(text, parent);
    case PopupControlKind::CheckBox: return new QCheckBox(text, parent);
    case PopupControlKind::IpAddress: return new IpAddressEdit(parent);
    case PopupControlKind::ComboBox: return new QComboBox(parent);
  }
  return nullptr;
}

QString ControlText(const QWidget& control) {
  if (auto* button = qobject_cast<const QAbstractButton*>(&control)) return button->text();
  if (auto* label = qobject_cast<const QLabel*>(&control)) return label->text();
  if (auto* group = qobject_cast<const QGroupBox*>(&control)) return group->title();
  if (auto* address = qobject_cast<const IpAddressEdit*>(&control)) return address->Text();
  if (auto* edit = qobject_cast<const QLineEdit*>(&control)) {
    // A masked field reads as it is shown: an unfilled place as the mask's blank character.
    return edit->inputMask().isEmpty() ? edit->text() : edit->displayText();
  }
  if (auto* list = qobject_cast<const QComboBox*>(&control)) return list->currentText();
  return {};
}

void SetControlText(QWidget& control, const QString& text) {
  if (auto* button = qobject_cast<QAbstractButton*>(&control)) {
    button->setText(text);
  } else if (auto* label = qobject_cast<QLabel*>(&control)) {
    label->setText(text);
  } else if (auto* group = qobject_cast<QGroupBox*>(&control)) {
    group->setTitle(text);
  } else if (auto* address = qobject_cast<IpAddressEdit*>(&control)) {
    address->SetText(text);
  } else if (auto* edit = qobject_cast<QLineEdit*>(&control)) {
    edit->setText(text);
  } else if (auto* list = qobject_cast<QComboBox*>(&control)) {
    list->setCurrentText(text);
  }
}

}  // namespace norvane::qt

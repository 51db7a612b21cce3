#include "qt/PopupControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "qt/IpAddressEdit.h"

namespace norvane::qt {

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
    case PopupControlKind::CountField: {
      auto* field = new QLineEdit(text, parent);
      field->setAlignment(Qt::AlignCenter);
      field->setEnabled(false);
      return field;
    }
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

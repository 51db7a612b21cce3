#include "qt/PopupControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "qt/AccessibleTexts.h"
#include "qt/IpAddressEdit.h"
#include "qt/ShownText.h"

namespace norvane::qt {

namespace {

// How many cameras are selected: disabled, as the template has it, yet its
// text is information rather than an inactive control's. It keeps the
// palette's active text colour, since a theme's greyed text on a disabled
// field is hard to read (1.6:1 in Fusion's light palette).
class CountField final : public QLineEdit {
 public:
  explicit CountField(QWidget* parent) : QLineEdit(parent) {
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

// The English caption a control shows translated; ControlText gives it back to the core.
constexpr const char* kCoreTextProperty = "norvaneCoreText";

bool IsCaptioned(const QWidget& control) {
  return qobject_cast<const QAbstractButton*>(&control) != nullptr ||
         qobject_cast<const QLabel*>(&control) != nullptr || qobject_cast<const QGroupBox*>(&control) != nullptr;
}

QWidget* CreateBlank(const PopupControlSpec& spec, QWidget* parent) {
  switch (spec.kind) {
    case PopupControlKind::Label: return new QLabel(parent);
    case PopupControlKind::CentredLabel: {
      auto* label = new QLabel(parent);
      label->setAlignment(Qt::AlignCenter);
      return label;
    }
    case PopupControlKind::GroupBox: return new QGroupBox(parent);
    case PopupControlKind::AnswerButton:
    case PopupControlKind::PushButton: {
      auto* button = new QPushButton(parent);
      // Return must not press a button: the dialog answers only to clicks.
      button->setAutoDefault(false);
      return button;
    }
    case PopupControlKind::CountField: return new CountField(parent);
    case PopupControlKind::Edit: return new QLineEdit(parent);
    case PopupControlKind::RadioButton: return new QRadioButton(parent);
    case PopupControlKind::CheckBox: return new QCheckBox(parent);
    case PopupControlKind::IpAddress: return new IpAddressEdit(parent);
    case PopupControlKind::ComboBox: return new QComboBox(parent);
  }
  return nullptr;
}

}  // namespace

QWidget* CreatePopupControl(const PopupControlSpec& spec, QWidget* parent, const char* context) {
  QWidget* control = CreateBlank(spec, parent);
  SetControlText(*control, spec.text, context);
  DescribeStaticControl(*control);
  return control;
}

QString ControlText(const QWidget& control) {
  const QVariant core = control.property(kCoreTextProperty);
  if (core.isValid()) return core.toString();
  if (auto* address = qobject_cast<const IpAddressEdit*>(&control)) return address->Text();
  if (auto* edit = qobject_cast<const QLineEdit*>(&control)) {
    // A masked field reads as it is shown: an unfilled place as the mask's blank character.
    return edit->inputMask().isEmpty() ? edit->text() : edit->displayText();
  }
  if (auto* list = qobject_cast<const QComboBox*>(&control)) return list->currentText();
  return {};
}

void SetControlText(QWidget& control, std::string_view text, const char* context) {
  if (IsCaptioned(control)) {
    const QString shown = Translated(context, text);
    control.setProperty(kCoreTextProperty, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    if (auto* button = qobject_cast<QAbstractButton*>(&control)) {
      button->setText(shown);
    } else if (auto* label = qobject_cast<QLabel*>(&control)) {
      label->setText(shown);
    } else if (auto* group = qobject_cast<QGroupBox*>(&control)) {
      group->setTitle(shown);
    }
    CaptionNamesControl(control, shown);
    return;
  }
  const QString contents = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  if (auto* address = qobject_cast<IpAddressEdit*>(&control)) {
    address->SetText(contents);
  } else if (auto* edit = qobject_cast<QLineEdit*>(&control)) {
    edit->setText(contents);
  } else if (auto* list = qobject_cast<QComboBox*>(&control)) {
    list->setCurrentText(contents);
  }
}

}  // namespace norvane::qt

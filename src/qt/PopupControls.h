// The controls a pop-up dialog's template holds: their kinds, where each sits
// (in dialog units), its id and its initial text, and how a control's text is
// read and written whatever its kind.
#pragma once

#include <QString>
#include <string_view>

class QWidget;

namespace norvane::qt {

enum class PopupControlKind {
  Label,         // static text, left-aligned
  CentredLabel,  // static text, centred
  GroupBox,      // a titled frame around other controls
  AnswerButton,  // a push button whose id is the answer it gives the dialog
  PushButton,    // a push button the dialog connects itself
  CountField,    // a disabled field with centred text: how many cameras are selected
  Edit,          // a one-line edit field
  RadioButton,   // one of the dialog's exclusive choices
  CheckBox,
  IpAddress,  // an IpAddressEdit
  ComboBox,
};

struct PopupControlSpec {
  int id;  // -1 for controls no code addresses
  PopupControlKind kind;
  const char* text;
  int x, y, width, height;
  bool visible = true;
};

// The widget for `spec`, a child of `parent`, not yet placed; its caption
// translated in the translation context `context`.
QWidget* CreatePopupControl(const PopupControlSpec& spec, QWidget* parent, const char* context);

// A control's text as the core knows it: a caption in English, whatever
// language it is shown in; a field's contents as they are.
QString ControlText(const QWidget& control);
// Shows the core's `text` in `control`: a caption (button, label, frame title)
// translated in `context`, a field's contents as they are.
void SetControlText(QWidget& control, std::string_view text, const char* context);

}  // namespace norvane::qt

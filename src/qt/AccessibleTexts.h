// What a screen reader says of each window and each of its controls: a name
// and a description of what it does, in English here, translated in the
// window's translation context as they are given to the widgets.
#pragma once

#include <QString>
#include <functional>
#include <span>

class QWidget;

namespace norvane::qt {

struct AccessibleText {
  int id;
  const char* name;  // nullptr: the control is named by its caption, and follows it when it changes
  const char* description;
};

struct WindowAccessibleTexts {
  const char* context;  // the window's translation context
  const char* name;     // also the window's title, shown or not
  const char* description;
  std::span<const AccessibleText> controls;
};

const WindowAccessibleTexts& MainWindowAccessibleTexts();
const WindowAccessibleTexts& IpChangeAccessibleTexts();
const WindowAccessibleTexts& MacChangeAccessibleTexts();
const WindowAccessibleTexts& NotifyAccessibleTexts();
const WindowAccessibleTexts& SelectAccessibleTexts();

// Names and describes `window` and each listed control that `controlOf` finds.
void ApplyAccessibleTexts(QWidget& window, const WindowAccessibleTexts& texts,
                          const std::function<QWidget*(int id)>& controlOf);

// A caption shown in `control` names it, unless its table gave it a name of its own.
void CaptionNamesControl(QWidget& control, const QString& caption);
// Describes a control that only shows something (a label, a frame) by its kind.
void DescribeStaticControl(QWidget& control);

}  // namespace norvane::qt

// The main window's controls, as the core drives them. Controls are named by
// their ids (res/ControlIds.h); a control the view does not have is skipped.
#pragma once

#include <string>
#include <string_view>

namespace norvane {

class MainView {
 public:
  virtual ~MainView() = default;
  virtual void EnableControl(int id, bool enable) = 0;
  virtual void SetControlText(int id, std::string_view text) = 0;
  virtual std::string GetControlText(int id) const = 0;
  virtual void ShowControl(int id, bool show) = 0;
  virtual void SetProgress(int position, int maximum) = 0;
  // The camera table's column header: clickable for sorting only when enabled.
  virtual void EnableHeader(bool enable) = 0;
  virtual void SetColumnTitle(int column, std::string_view title) = 0;
  // The text shown while the pointer rests on a control; empty for none.
  virtual void SetToolTip(int id, std::string_view text) = 0;
};

}  // namespace norvane

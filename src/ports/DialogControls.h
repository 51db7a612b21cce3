// The controls of a small modal dialog, by id, as the dialog logic reads and
// writes them. The desktop program implements it over Qt widgets; tests over a map.
#pragma once

#include <string>
#include <string_view>

namespace norvane {

class DialogControls {
 public:
  virtual ~DialogControls() = default;
  virtual void SetText(int id, std::string_view text) = 0;
  virtual std::string GetText(int id) const = 0;
  virtual void Show(int id, bool show) = 0;
  virtual void Enable(int id, bool enable) = 0;
  virtual void SetChecked(int id, bool checked) = 0;
  virtual bool IsChecked(int id) const = 0;
};

}  // namespace norvane

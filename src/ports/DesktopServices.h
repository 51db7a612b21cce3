// What the main window needs of the desktop around it: a browser for a
// camera's web page, a pop-up menu at the mouse pointer, a file chooser.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace norvane {

struct MenuItem {
  int id;
  std::string text;
};

class DesktopServices {
 public:
  virtual ~DesktopServices() = default;
  // Opens `url` in the desktop's web browser; the outcome is not reported.
  virtual void OpenUrl(const std::string& url) = 0;
  // Shows a pop-up menu at the mouse pointer; the chosen item's id, or 0 when dismissed.
  virtual int TrackPopupMenu(const std::vector<MenuItem>& items) = 0;
  // Lets the operator pick an existing file; `filter` is e.g. "System Files(*.bin)|*.bin".
  // Nothing when the operator cancels.
  virtual std::optional<std::string> ChooseOpenFile(const std::string& filter) = 0;
};

}  // namespace norvane

// What the main window needs of the desktop around it: a browser for a
// camera's web page, a pop-up menu at the mouse pointer, file choosers, the
// clipboard.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace norvane {

struct MenuItem {
  int id;  // 0 for a separator line
  std::string text;
};

// Where and how the operator chose to save the camera table, or the report of
// the last firmware rollout (JSON).
enum class ExportFormat { Csv, Json, RolloutReport };
struct ExportChoice {
  std::string path;
  ExportFormat format = ExportFormat::Csv;
  bool selectedOnly = false;  // the selected rows, else every row shown
};

class DesktopServices {
 public:
  virtual ~DesktopServices() = default;
  // Opens `url` in the desktop's web browser; the outcome is not reported.
  virtual void OpenUrl(const std::string& url) = 0;
  // Shows a pop-up menu at the mouse pointer; the chosen item's id, or 0 when dismissed.
  virtual int TrackPopupMenu(const std::vector<MenuItem>& items) = 0;
  // Lets the operator pick an existing file. `filter` names the kinds of file
  // offered, each as its title and its pattern, the first chosen at the start:
  // "System Files(*.bin)|*.bin", "Addressing plans(*.csv)|*.csv|All files(*)|*".
  // Nothing when the operator cancels.
  virtual std::optional<std::string> ChooseOpenFile(const std::string& filter) = 0;
  // Lets the operator name a file to save the table to, as CSV or JSON, with
  // every row shown or, when `offerSelected`, the selected rows only; when
  // `offerReport`, the last firmware rollout's report too.
  // Nothing when the operator cancels.
  virtual std::optional<ExportChoice> ChooseExportFile(bool offerSelected, bool offerReport) = 0;
  // Puts `text` on the desktop's clipboard.
  virtual void CopyToClipboard(const std::string& text) = 0;
};

}  // namespace norvane

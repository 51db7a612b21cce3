// The desktop around the window: remembers the pages opened, the menus shown
// and what was copied, and picks a menu item or a file as the test says.
#pragma once

#include <string>
#include <vector>

#include "ports/DesktopServices.h"

namespace norvane::testing {

class FakeDesktop final : public DesktopServices {
 public:
  void OpenUrl(const std::string& url) override { opened.push_back(url); }
  int TrackPopupMenu(const std::vector<MenuItem>& items) override {
    menus.push_back(items);
    return choice;
  }

  std::optional<std::string> ChooseOpenFile(const std::string& filter) override {
    filters.push_back(filter);
    return chosenFile;
  }

  std::optional<ExportChoice> ChooseExportFile(bool offerSelected, bool offerReport) override {
    exportOffers.push_back(offerSelected);
    reportOffers.push_back(offerReport);
    return exportChoice;
  }
  void CopyToClipboard(const std::string& text) override { clipboard = text; }

  std::vector<std::string> opened;
  std::vector<std::string> filters;
  std::optional<std::string> chosenFile;  // nothing: the operator cancels
  std::vector<bool> exportOffers;         // whether each export offered the selected rows
  std::vector<bool> reportOffers;         // whether each export offered the rollout report
  std::optional<ExportChoice> exportChoice;
  std::string clipboard;
  std::vector<std::vector<MenuItem>> menus;
  int choice = 0;  // 0: the menu is dismissed
};

}  // namespace norvane::testing

// The desktop around the window: remembers the pages opened and the menus
// shown, and picks a menu item as the test says.
#pragma once

#include <string>
#include <vector>

#include "app/DesktopServices.h"

namespace norvane::testing {

class FakeDesktop final : public DesktopServices {
 public:
  void OpenUrl(const std::string& url) override { opened.push_back(url); }
  int TrackPopupMenu(const std::vector<MenuItem>& items) override {
    menus.push_back(items);
    return choice;
  }

  std::vector<std::string> opened;
  std::vector<std::vector<MenuItem>> menus;
  int choice = 0;  // 0: the menu is dismissed
};

}  // namespace norvane::testing

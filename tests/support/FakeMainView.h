// The main window's controls as plain state, for checking what the core shows.
#pragma once

#include <map>
#include <string>

#include "ports/MainView.h"

namespace norvane::testing {

class FakeMainView final : public MainView {
 public:
  // The state a control has until the core changes it: the first touch of an id creates its entry
  // enabled, visible and without text.
  struct Control {
    bool enabled = true;
    bool visible = true;
    std::string text;
    std::string toolTip;
  };

  void EnableControl(int id, bool enable) override { controls[id].enabled = enable; }
  void SetControlText(int id, std::string_view text) override { controls[id].text = text; }
  std::string GetControlText(int id) const override {
    // Const, so it cannot create the entry; an unknown id reads as empty text.
    auto it = controls.find(id);
    return it == controls.end() ? std::string() : it->second.text;
  }
  void ShowControl(int id, bool show) override { controls[id].visible = show; }
  void SetProgress(int position, int maximum) override {
    progress = position;
    progressMax = maximum;
  }
  void EnableHeader(bool enable) override { headerEnabled = enable; }
  void SetColumnTitle(int column, std::string_view title) override { columnTitles[column] = title; }
  void SetToolTip(int id, std::string_view text) override { controls[id].toolTip = text; }

  // Looks up with operator[], so asking about an untouched id adds it and answers true.
  bool Enabled(int id) { return controls[id].enabled; }
  // The reference follows later SetControlText calls; copy the string to compare before and after.
  const std::string& Text(int id) { return controls[id].text; }

  std::map<int, Control> controls;
  // Both stay -1 until the first SetProgress, which tells "never set" from a position of 0.
  int progress = -1;
  int progressMax = -1;
  bool headerEnabled = true;
  std::map<int, std::string> columnTitles;
};

}  // namespace norvane::testing

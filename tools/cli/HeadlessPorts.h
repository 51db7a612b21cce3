// The window-side ports of the main window's logic, for a program without
// windows: controls as plain state, messages on standard error, dialogs
// answered by the command line's values, and no desktop.
#pragma once

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/DesktopServices.h"
#include "app/MainView.h"
#include "app/MessagePresenter.h"
#include "app/ModalDialogs.h"
#include "dialogs/DialogControls.h"
#include "dialogs/IpChangeDlg.h"
#include "dialogs/MacChangeDlg.h"
#include "dialogs/NotifyDlg.h"
#include "dialogs/SelectDlg.h"
#include "res/ControlIds.h"

namespace norvane::cli {

class HeadlessView final : public MainView {
 public:
  void EnableControl(int id, bool enable) override { m_enabled[id] = enable; }
  void SetControlText(int id, std::string_view text) override { m_texts[id] = text; }
  std::string GetControlText(int id) const override {
    auto it = m_texts.find(id);
    return it == m_texts.end() ? std::string() : it->second;
  }
  void ShowControl(int, bool) override {}
  void SetProgress(int, int) override {}
  void EnableHeader(bool) override {}
  void SetColumnTitle(int, std::string_view) override {}

  bool IsEnabled(int id) const {
    auto it = m_enabled.find(id);
    return it == m_enabled.end() || it->second;
  }

 private:
  std::map<int, std::string> m_texts;
  std::map<int, bool> m_enabled;
};

// Collects the operator messages; the program reports them and fails.
class CollectedMessages final : public MessagePresenter {
 public:
  void ShowMessage(std::string_view text) override {
    std::fprintf(stderr, "norvane-cli: %.*s\n", static_cast<int>(text.size()), text.data());
    shown.emplace_back(text);
  }
  std::vector<std::string> shown;
};

class NoDesktop final : public DesktopServices {
 public:
  void OpenUrl(const std::string&) override {}
  int TrackPopupMenu(const std::vector<MenuItem>&) override { return 0; }
  std::optional<std::string> ChooseOpenFile(const std::string&) override { return std::nullopt; }
};

// Controls of a dialog as a map, for the scripted answers below.
class MapControls final : public DialogControls {
 public:
  void SetText(int id, std::string_view text) override { texts[id] = text; }
  std::string GetText(int id) const override {
    auto it = texts.find(id);
    return it == texts.end() ? std::string() : it->second;
  }
  void Show(int, bool) override {}
  void Enable(int, bool) override {}
  void SetChecked(int id, bool on) override { checked[id] = on; }
  bool IsChecked(int id) const override {
    auto it = checked.find(id);
    return it != checked.end() && it->second;
  }
  std::map<int, std::string> texts;
  std::map<int, bool> checked;
};

// Answers each dialog the way the operator would have filled it in: the
// controls the command line names are typed over, the rest keep what the
// dialog showed, and the answer is "Apply" / "Yes".
class ScriptedDialogs final : public ModalDialogs {
 public:
  std::map<int, std::string> ipTexts;  // by address control id
  int modeChoice = 0;
  std::string newMac;

  int RunIpChange(CIpChangeDlg& dlg) override {
    MapControls controls;
    dlg.OnInitDialog(controls);
    for (const auto& [id, text] : ipTexts) controls.SetText(id, text);
    dlg.OnApply(controls);
    return IDOK;
  }
  int RunMacChange(CMacChangeDlg& dlg) override {
    MapControls controls;
    dlg.OnInitDialog(controls);
    controls.SetText(CMacChangeDlg::IDC_MAC_EDIT, newMac);
    dlg.OnApply(controls);
    return IDOK;
  }
  int RunSelect(CSelectDlg& dlg) override {
    MapControls controls;
    dlg.OnInitDialog(controls);
    controls.SetChecked(CSelectDlg::IDC_ON, modeChoice == 1);
    controls.SetChecked(CSelectDlg::IDC_OFF, modeChoice != 1);
    dlg.OnRadioClicked(controls);
    return IDOK;
  }
  int RunNotify(CNotifyDlg&) override { return IDOK; }  // the command line's --yes
};

}  // namespace norvane::cli

// The window-side ports for a program without a window, such as a command-line
// tool that runs the camera operations: no controls to show, no dialog to ask,
// no desktop to open a page on.
#pragma once

#include "ports/DesktopServices.h"
#include "ports/MainView.h"
#include "ports/ModalDialogs.h"

namespace norvane {

class NullView final : public MainView {
 public:
  void EnableControl(int, bool) override {}
  void SetControlText(int, std::string_view) override {}
  std::string GetControlText(int) const override { return {}; }
  void ShowControl(int, bool) override {}
  void SetProgress(int, int) override {}
  void EnableHeader(bool) override {}
  void SetColumnTitle(int, std::string_view) override {}
  void SetToolTip(int, std::string_view) override {}
};

// Nobody to ask: every question is answered "Cancel".
class NoDialogs final : public ModalDialogs {
 public:
  DialogAnswer RunIpChange(CIpChangeDlg&) override { return DialogAnswer::kCancel; }
  DialogAnswer RunMacChange(CMacChangeDlg&) override { return DialogAnswer::kCancel; }
  DialogAnswer RunSelect(CSelectDlg&) override { return DialogAnswer::kCancel; }
  DialogAnswer RunNotify(CNotifyDlg&) override { return DialogAnswer::kCancel; }
  DialogAnswer RunConfirm(std::string_view, std::string_view) override { return DialogAnswer::kCancel; }
};

class NoDesktop final : public DesktopServices {
 public:
  void OpenUrl(const std::string&) override {}
  int TrackPopupMenu(const std::vector<MenuItem>&) override { return 0; }
  std::optional<std::string> ChooseOpenFile(const std::string&) override { return std::nullopt; }
  std::optional<ExportChoice> ChooseExportFile(bool, bool) override { return std::nullopt; }
  void CopyToClipboard(const std::string&) override {}
};

}  // namespace norvane

/*
 * Opens the dialogs in fixed, repeatable states and tells the name and picture that belong to
 * each. The constructor of Logics fills one logic object for each state; Open picks the one for
 * the value asked for, builds the matching Qt window on it and initialises it. Name, Open and
 * PictureOf each switch over the same enumeration, so a new dialog needs a case in all three and,
 * for a state of its own, an object in Logics.
 */
#include "AppearanceDialogs.h"

#include "CameraRecords.h"
#include "qt/QtIpChangeDialog.h"
#include "qt/QtMacChangeDialog.h"
#include "qt/QtNotifyDialog.h"
#include "qt/QtSelectDialog.h"

namespace norvane::testing {

using qt::DialogPicture;
using qt::PopupDialog;

namespace {

// InitDialog is called while the concrete type is still known; the caller gets the window as a
// PopupDialog.
template <class Window, class Logic>
std::unique_ptr<PopupDialog> Filled(Logic& logic) {
  auto dialog = std::make_unique<Window>(logic);
  dialog->InitDialog();
  return dialog;
}

}  // namespace

// The switch has no default, so a compiler that warns of unhandled enumerators can point out a
// missing one.
const char* Name(Dialog dialog) {
  switch (dialog) {
    case Dialog::Notify: return "notify";
    case Dialog::UpdateConfirmation: return "update-confirmation";
    case Dialog::Select: return "select";
    case Dialog::SelectMixed: return "select-mixed";
    case Dialog::IpChange: return "ip-change";
    case Dialog::IpChangeSuggesting: return "ip-change-suggesting";
    case Dialog::IpChangeCompact: return "ip-change-compact";
    case Dialog::MacChange: return "mac-change";
  }
  return "";
}

Logics::Logics() {
  notify.m_nSelectedCount = 2;
  notify.m_mode = NotifyMode::kReboot;
  update.m_nSelectedCount = 200;
  update.m_mode = NotifyMode::kUpdate;
  update.m_imageText = "camera-firmware-2.0.1.bin, 8388608 bytes (8.0 MiB)";
  update.m_imageSha256 = "5f0c6a2b9e8d7c1f4a3b2e1d0c9b8a7f6e5d4c3b2a1f0e9d8c7b6a5f4e3de41a";
  update.m_parallel = 20;
  update.m_canary = true;
  update.m_maxFailures = 2;
  select.SetParams(2, SelectMode::kDhcp, true);
  selectMixed.SetParams(3, SelectMode::kAutoIp, std::nullopt);  // the cameras differ
  // The three address dialogs start from the same single camera, whose number 95 is the 5F ending
  // its MAC address. What sets two of them apart is added after the loop and must stay there, as
  // the loop assigns the count and the targets.
  for (CIpChangeDlg* logic : {&ip, &suggesting, &compact}) {
    logic->m_nSelectedCount = 1;
    logic->m_packet = MakeReply(95);
    logic->m_targets = {{"00:1A:2B:00:00:5F", {10, 0, 0, 95}}};
  }
  suggesting.m_suggestion = CIpChangeDlg::Suggestion{"Free in eth0's subnet: 10.0.0.7", {10, 0, 0, 7}, {255, 0, 0, 0}};
  compact.m_nSelectedCount = 6;
  // Six: the most lines the names take (the range, four cameras, the count of the rest).
  for (std::uint8_t i = 1; i < 6; ++i)
    compact.m_targets.push_back({"00:1A:2B:00:01:0" + std::to_string(i), {10, 0, 1, i}});
  mac.m_nSelectedCount = 1;
  mac.m_packet = MakeReply(95);
}

// Variants of a dialog share a window class and differ only in the logic object handed to it. A
// value outside the enumeration gives null.
std::unique_ptr<PopupDialog> Open(Dialog dialog, Logics& logics) {
  switch (dialog) {
    case Dialog::Notify: return Filled<qt::QtNotifyDialog>(logics.notify);
    case Dialog::UpdateConfirmation: return Filled<qt::QtNotifyDialog>(logics.update);
    case Dialog::Select: return Filled<qt::QtSelectDialog>(logics.select);
    case Dialog::SelectMixed: return Filled<qt::QtSelectDialog>(logics.selectMixed);
    case Dialog::IpChange: return Filled<qt::QtIpChangeDialog>(logics.ip);
    case Dialog::IpChangeSuggesting: return Filled<qt::QtIpChangeDialog>(logics.suggesting);
    case Dialog::IpChangeCompact: return Filled<qt::QtIpChangeDialog>(logics.compact);
    case Dialog::MacChange: return Filled<qt::QtMacChangeDialog>(logics.mac);
  }
  return nullptr;
}

DialogPicture PictureOf(Dialog dialog) {
  switch (dialog) {
    case Dialog::Notify:
    case Dialog::UpdateConfirmation:
    case Dialog::MacChange: return DialogPicture::Warning;
    case Dialog::Select:
    case Dialog::SelectMixed: return DialogPicture::Information;
    case Dialog::IpChange:
    case Dialog::IpChangeSuggesting:
    case Dialog::IpChangeCompact: return DialogPicture::IpMonitor;
  }
  return DialogPicture::IpMonitor;
}

}  // namespace norvane::testing

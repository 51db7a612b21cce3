// Every pop-up dialog the window opens, in each form it takes, over logic
// filled as the main window fills it.
#pragma once

#include <array>
#include <memory>

#include "dialogs/IpChangeDlg.h"
#include "dialogs/MacChangeDlg.h"
#include "dialogs/NotifyDlg.h"
#include "dialogs/SelectDlg.h"
#include "qt/PopupDialog.h"

namespace norvane::testing {

enum class Dialog {
  Notify,
  UpdateConfirmation,
  Select,
  SelectMixed,
  IpChange,
  IpChangeSuggesting,
  IpChangeCompact,
  MacChange
};
inline constexpr std::array kDialogs = {Dialog::Notify,          Dialog::UpdateConfirmation, Dialog::Select,
                                        Dialog::SelectMixed,     Dialog::IpChange,           Dialog::IpChangeSuggesting,
                                        Dialog::IpChangeCompact, Dialog::MacChange};

// "ip-change-compact"
const char* Name(Dialog dialog);

// The dialogs' logic, one for each form.
struct Logics {
  Logics();
  CNotifyDlg notify, update;
  CSelectDlg select, selectMixed;
  CIpChangeDlg ip, suggesting, compact;
  CMacChangeDlg mac;
};

// The dialog, filled by its logic, not yet shown.
std::unique_ptr<qt::PopupDialog> Open(Dialog dialog, Logics& logics);

qt::DialogPicture PictureOf(Dialog dialog);

}  // namespace norvane::testing

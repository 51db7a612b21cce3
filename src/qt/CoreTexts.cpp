#include "qt/CoreTexts.h"

#include <QtGlobal>
#include <array>

namespace norvane::qt {

namespace {

// Operator messages, the table's column titles and camera values are not
// here: they stay as they are in every language.
constexpr const char* kMain = "norvane::qt::MainWindow";
constexpr const char* kNotify = "norvane::qt::QtNotifyDialog";
constexpr const char* kSelect = "norvane::qt::QtSelectDialog";

constexpr std::array kCoreTexts = {
    // The scan button while a scan runs, and again after it (the presenter, app/NorvaneDlg.cpp).
    CoreText{kMain, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "STOP")},
    CoreText{kMain, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "START SCAN")},
    // The mode label (app/NorvaneDlg.cpp).
    CoreText{kMain, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "ADMIN MODE")},
    CoreText{kMain, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "NORMAL MODE")},
    // The camera table's context menu (res/Strings.cpp).
    CoreText{kMain, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "IP Change")},
    CoreText{kMain, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Update")},
    CoreText{kMain, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Clear")},
    CoreText{kMain, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Delete")},
    CoreText{kMain, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "DHCP")},
    CoreText{kMain, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Reboot")},
    CoreText{kMain, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Auto IP")},
    CoreText{kMain, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Copy")},
    CoreText{kMain, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Copy IP address")},
    CoreText{kMain, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Export...")},
    CoreText{kMain, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Retry failed")},
    CoreText{kMain, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Apply plan...")},
    // The last command's name and its outcomes in the status line's summary (session/CommandMarks.cpp).
    CoreText{kMain, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "IP change")},
    CoreText{kMain, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Auto-IP")},
    CoreText{kMain, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "MAC change")},
    CoreText{kMain, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Factory reset")},
    CoreText{kMain, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Addressing plan")},
    CoreText{kMain, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "applied")},
    CoreText{kMain, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "not applied")},
    CoreText{kMain, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "restarted")},
    CoreText{kMain, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "not back")},
    CoreText{kMain, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "disputed")},
    // The file kinds of the firmware and plan choosers (app/NorvaneDlgUpdate.cpp, app/NorvaneDlgPlan.cpp).
    CoreText{kMain, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "System Files")},
    CoreText{kMain, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Addressing plans")},
    CoreText{kMain, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "All files")},
    // The confirmation's questions (dialogs/NotifyDlg.*).
    CoreText{kNotify, QT_TRANSLATE_NOOP("norvane::qt::QtNotifyDialog", "Do you want cancel Updates?")},
    CoreText{kNotify, QT_TRANSLATE_NOOP("norvane::qt::QtNotifyDialog", "Do you want to run update?")},
    CoreText{kNotify, QT_TRANSLATE_NOOP("norvane::qt::QtNotifyDialog", "Do you want to cancel update?")},
    CoreText{kNotify, QT_TRANSLATE_NOOP("norvane::qt::QtNotifyDialog", "Do you want to reboot?")},
    CoreText{kNotify, QT_TRANSLATE_NOOP("norvane::qt::QtNotifyDialog", "Do you want to factory set ?")},
    // The mode the selection switches (dialogs/SelectDlg.cpp).
    CoreText{kSelect, QT_TRANSLATE_NOOP("norvane::qt::QtSelectDialog", "DHCP Mode :")},
    CoreText{kSelect, QT_TRANSLATE_NOOP("norvane::qt::QtSelectDialog", "Auto IP Mode :")},
};

}  // namespace

std::span<const CoreText> CoreTexts() { return kCoreTexts; }

}  // namespace norvane::qt

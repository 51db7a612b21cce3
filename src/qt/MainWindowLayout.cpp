/*
 * Holds the main window's controls as one compile-time table and derives from each entry how that
 * control follows a resize. MainWindowControls hands out the table in its own order, and AnchorOf
 * takes one entry and decides from its id first, then from its vertical position. Nothing here
 * creates a widget, translates a caption or converts dialog units; the entries are constant data
 * without shared mutable state, so the two functions can be called in either order.
 */
#include "qt/MainWindowLayout.h"

#include <QtGlobal>
#include <array>

#include "res/ControlIds.h"

namespace norvane::qt {

namespace {

using K = ControlKind;
// Serves both as the table's y and as the limit AnchorOf compares with, so moving the table keeps
// the controls above it anchored to the top.
constexpr int kTableTopDu = 30;
// Stands for false in the two trailing fields, enabled then visible: one kOff gives a control that
// shows but is disabled, two give one that is also hidden, as for IDC_NTSC_PAL.
constexpr bool kOff = false;

// The array's size is deduced, so a new row needs no count changed. Group boxes come before the
// controls inside them, which keeps the frames underneath. QT_TRANSLATE_NOOP only marks a caption
// for extraction and leaves the English literal in place, so a lookup must use the same context
// and exact text, including the trailing space of "Camera List ". Several rows share the id -1, so
// an id alone does not identify a row. Added controls must fit between their neighbours: the
// status line covers x 92 to 568, between the version label's end at 89 and the mode label's start
// at 571.
constexpr std::array kControls = {
    ControlSpec{-1, K::Label, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Camera List "), 4, 10, 127, 8},
    ControlSpec{IDC_SCAN_PROGRESS, K::Progress, "", 4, 23, 620, 6},
    ControlSpec{IDC_CAMERA_LIST, K::Table, "", 4, kTableTopDu, 620, 164},
    ControlSpec{IDC_BROWSE, K::Button, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "..."), 4, 196, 21, 14},
    ControlSpec{IDC_UPDATE, K::Button, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "UPDATE"), 30, 196, 46, 14},
    ControlSpec{IDC_UPDATE_PATH, K::Edit, "", 83, 197, 541, 12},
    ControlSpec{-1, K::GroupBox, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Control"), 4, 210, 388, 42},
    ControlSpec{IDC_START_SCAN, K::Button, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "START SCAN"), 6, 219, 48, 14},
    ControlSpec{IDC_IP_CHANGE, K::Button, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "IP-CHANGE"), 56, 219, 48, 14},
    ControlSpec{IDC_REBOOT, K::Button, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "REBOOT"), 105, 219, 48, 14},
    ControlSpec{IDC_WEB_VIEWER, K::Button, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Web Viewer"), 155, 219, 48,
                14},
    ControlSpec{IDC_FACTORY, K::Button, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "FACTORY"), 204, 219, 48, 14},
    ControlSpec{IDC_NTSC_PAL, K::Button, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "NTSC/PAL"), 253, 219, 48, 14,
                kOff, kOff},
    // Added in the group's free end, clear of every classic control.
    ControlSpec{IDC_INTERFACE_CHOICE, K::InterfaceChoice, "", 303, 219, 86, 14},
    ControlSpec{IDC_DHCP, K::Button, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "DHCP"), 6, 233, 48, 14},
    ControlSpec{IDC_DELETE, K::Button, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "DELETE"), 56, 233, 48, 14},
    ControlSpec{IDC_AUTO_IP, K::Button, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "AUTO-IP"), 105, 233, 48, 14},
    ControlSpec{IDC_ALL_CLEAR, K::Button, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "ALL CLEAR"), 155, 233, 48, 14},
    ControlSpec{IDC_MAC, K::Button, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "MAC"), 204, 233, 48, 14},
    ControlSpec{-1, K::GroupBox, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "A/Focus"), 4, 252, 388, 30, kOff},
    ControlSpec{IDC_ZOOM_IN_STEP, K::Button, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "zIn Step"), 7, 261, 47, 16,
                kOff},
    ControlSpec{IDC_ZOOM_OUT_STEP, K::Button, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "zOut Step"), 56, 261, 47,
                16, kOff},
    ControlSpec{IDC_ZOOM_IN, K::Button, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "ZoomIN"), 105, 261, 47, 16, kOff},
    ControlSpec{IDC_ZOOM_OUT, K::Button, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "ZoomOut"), 154, 261, 47, 16,
                kOff},
    ControlSpec{IDC_ZOOM_STOP, K::Button, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "zoom Stop"), 204, 261, 47, 16,
                kOff},
    ControlSpec{-1, K::GroupBox, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Osd Key"), 4, 283, 388, 39, kOff},
    ControlSpec{IDC_KEY_UP, K::Button, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Up"), 7, 296, 25, 17, kOff},
    ControlSpec{IDC_KEY_DOWN, K::Button, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Down"), 35, 296, 25, 17, kOff},
    ControlSpec{IDC_KEY_LEFT, K::Button, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Left"), 67, 296, 25, 17, kOff},
    ControlSpec{IDC_KEY_RIGHT, K::Button, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Right"), 95, 296, 24, 17, kOff},
    ControlSpec{IDC_KEY_CENTER, K::Button, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Center"), 127, 296, 25, 17,
                kOff},
    ControlSpec{IDC_FOCUS_FRAME, K::Frame, "", 396, 214, 228, 107, kOff},
    ControlSpec{IDC_VERSION_LABEL, K::Label, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "VERSION"), 4, 331, 85, 8},
    ControlSpec{IDC_MODE_LABEL, K::Label, QT_TRANSLATE_NOOP("norvane::qt::MainWindow", "Mode"), 571, 331, 53, 8},
    // Added between the version and mode labels, clear of every classic control.
    ControlSpec{IDC_STATUS_LINE, K::Label, "", 92, 331, 476, 8},
};

}  // namespace

// The span refers to the constant array itself, which lives as long as the program, so callers may
// keep it or pointers into it.
std::span<const ControlSpec> MainWindowControls() { return kControls; }

// Controls that stretch or hold to the right need a case of their own; the default only chooses
// between top and bottom by y, which also covers the rows with id -1. The "Camera List " label at
// y 10 is below 30 and gets Top, while the "Control" group at y 210 gets Bottom. A control at
// exactly y 30 would count as Bottom.
Anchor AnchorOf(const ControlSpec& spec) {
  switch (spec.id) {
    case IDC_CAMERA_LIST: return Anchor::Grow;
    case IDC_SCAN_PROGRESS: return Anchor::TopWide;
    case IDC_UPDATE_PATH:
    case IDC_STATUS_LINE: return Anchor::BottomWide;
    case IDC_MODE_LABEL: return Anchor::BottomRight;
    default: return spec.y < kTableTopDu ? Anchor::Top : Anchor::Bottom;
  }
}

}  // namespace norvane::qt

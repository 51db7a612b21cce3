// Control, timer and message identifiers of the main window. The numbers are
// the window's own; the command handlers and the views agree on them.
#pragma once

#include <array>

namespace norvane {

inline constexpr int IDC_CAMERA_LIST = 1000;
inline constexpr int IDC_UPDATE_PATH = 1001;
inline constexpr int IDC_SCAN_PROGRESS = 1002;
inline constexpr int IDC_VERSION_LABEL = 1003;
inline constexpr int IDC_MODE_LABEL = 1004;
inline constexpr int IDC_START_SCAN = 1005;
inline constexpr int IDC_IP_CHANGE = 1006;
inline constexpr int IDC_UPDATE = 1007;
inline constexpr int IDC_ALL_CLEAR = 1008;
inline constexpr int IDC_DELETE = 1009;
inline constexpr int IDC_WEB_VIEWER = 1010;
inline constexpr int IDC_DHCP = 1011;
inline constexpr int IDC_REBOOT = 1012;
inline constexpr int IDC_AUTO_IP = 1013;
inline constexpr int IDC_MAC = 1014;
inline constexpr int IDC_BROWSE = 1015;
inline constexpr int IDC_NTSC_PAL = 1016;
inline constexpr int IDC_FACTORY = 1017;
inline constexpr int IDC_FOCUS_FRAME = 1052;
inline constexpr int IDC_ZOOM_IN = 1058;
inline constexpr int IDC_ZOOM_IN_STEP = 1059;
inline constexpr int IDC_ZOOM_OUT_STEP = 1060;
inline constexpr int IDC_ZOOM_OUT = 1061;
inline constexpr int IDC_KEY_UP = 1062;
inline constexpr int IDC_ZOOM_STOP = 1063;
inline constexpr int IDC_KEY_DOWN = 1064;
inline constexpr int IDC_KEY_RIGHT = 1065;
inline constexpr int IDC_KEY_LEFT = 1066;
inline constexpr int IDC_KEY_CENTER = 1067;
// Below the classic controls: the status line (cameras, flags, interfaces, why a scan found nobody).
inline constexpr int IDC_STATUS_LINE = 1100;
// In the Control group, after the classic buttons: the interface to search and send on.
inline constexpr int IDC_INTERFACE_CHOICE = 1101;
// Over the table while it is empty after a scan that listed nobody: why, and
// what to try (empty: not shown).
inline constexpr int IDC_EMPTY_TABLE_NOTE = 1102;

// The command buttons, enabled and disabled as one: off while a scan, a burst
// or an update runs, back on only once a scan has ended having received a reply.
inline constexpr std::array<int, 10> kCommandButtonGroup = {IDC_IP_CHANGE,  IDC_UPDATE, IDC_ALL_CLEAR, IDC_DELETE,
                                                            IDC_WEB_VIEWER, IDC_DHCP,   IDC_REBOOT,    IDC_AUTO_IP,
                                                            IDC_MAC,        IDC_FACTORY};
// The on-screen-menu keys: every switch of the group, on or off, disables them.
inline constexpr std::array<int, 5> kMenuKeys = {IDC_KEY_UP, IDC_KEY_DOWN, IDC_KEY_LEFT, IDC_KEY_RIGHT, IDC_KEY_CENTER};

// Items of the camera table's context menu.
inline constexpr int ID_MENU_IP_CHANGE = 1016;
inline constexpr int ID_MENU_UPDATE = 1017;
inline constexpr int ID_MENU_CLEAR = 1018;
inline constexpr int ID_MENU_DELETE = 1019;
inline constexpr int ID_MENU_DHCP = 1020;
inline constexpr int ID_MENU_REBOOT = 1021;
inline constexpr int ID_MENU_AUTO_IP = 1022;
inline constexpr int ID_MENU_COPY = 1030;
inline constexpr int ID_MENU_COPY_IP = 1031;
inline constexpr int ID_MENU_EXPORT = 1032;
inline constexpr int ID_MENU_RETRY_FAILED = 1033;
inline constexpr int ID_MENU_APPLY_PLAN = 1034;

// Timers of the main window.
inline constexpr int TIMER_SCAN = 100;       // 300 ms: one search request per tick
inline constexpr int TIMER_SCAN_STOP = 200;  // 1000 ms after the scan stops: closes the reply socket
inline constexpr int TIMER_IP_CHANGE = 300;
inline constexpr int TIMER_AUTO_IP = 400;
inline constexpr int TIMER_DHCP = 500;
inline constexpr int TIMER_MAC_CHANGE = 600;
inline constexpr int TIMER_RESTART_WAIT = 700;    // once: restarted cameras have had their time to answer again
inline constexpr int TIMER_REPLY_TURN = 800;      // 1 ms while replies wait: a turn of handing them to the window
inline constexpr int TIMER_PLAN = 900;            // the burst of an addressing plan's wave
inline constexpr int TIMER_PROGRESS_TURN = 1000;  // 1 ms while update progress waits: a turn of handing it over
inline constexpr int TIMER_SAVE_TURN = 1100;      // 1 ms while a save writes out the table's rows: a turn of them

}  // namespace norvane

// The list operations: one action over the selected rows of the camera table.
#pragma once

namespace norvane {

// These values must stay equal to those of ListOp in ListOperations.h. The numbering has gaps (8,
// 10, 13, 14, 18 and 19), and 0 is a real operation, so 0 cannot stand for "none".
inline constexpr int LST_OP_UPDATE_COMPLETE = 0;
inline constexpr int LST_OP_ALL_CLEAR = 1;
inline constexpr int LST_OP_DELETE = 2;
inline constexpr int LST_OP_WEB_VIEWER = 3;
inline constexpr int LST_OP_DHCP = 4;
inline constexpr int LST_OP_REBOOT = 5;
inline constexpr int LST_OP_AUTO_IP = 6;
inline constexpr int LST_OP_MAC_CHANGE = 7;
inline constexpr int LST_OP_FACTORY = 9;
inline constexpr int LST_OP_CAM_ZOOMIN = 11;
inline constexpr int LST_OP_CAM_ZOOMOUT = 12;
// The full zooms send OPC_ZOOM_IN and OPC_ZOOM_OUT; the two codes above send the step opcodes.
inline constexpr int LST_OP_CAM_FULL_ZOOM_IN = 15;
inline constexpr int LST_OP_CAM_FULL_ZOOM_OUT = 16;
inline constexpr int LST_OP_CAM_FULL_ZOOM_STOP = 17;
inline constexpr int LST_OP_KEY_UP = 20;
inline constexpr int LST_OP_KEY_DOWN = 21;
inline constexpr int LST_OP_KEY_LEFT = 22;
inline constexpr int LST_OP_KEY_RIGHT = 23;
inline constexpr int LST_OP_KEY_CENTER = 24;

// Items of the camera table's context menu.
inline constexpr int ID_MENU_IP_CHANGE = 1016;
inline constexpr int ID_MENU_UPDATE = 1017;
// Offered alone, when no row is selected; the other items need a selection.
inline constexpr int ID_MENU_CLEAR = 1018;
inline constexpr int ID_MENU_DELETE = 1019;
inline constexpr int ID_MENU_DHCP = 1020;
inline constexpr int ID_MENU_REBOOT = 1021;
inline constexpr int ID_MENU_AUTO_IP = 1022;

}  // namespace norvane

// The window texts that are looked up by number.
#pragma once

#include <string_view>

namespace norvane {

inline constexpr int IDS_SOCKETS_INIT_FAILED = 101;
inline constexpr int IDS_MENU_IP_CHANGE = 102;
inline constexpr int IDS_MENU_UPDATE = 103;
inline constexpr int IDS_MENU_CLEAR = 104;
inline constexpr int IDS_MENU_DELETE = 105;
inline constexpr int IDS_MENU_DHCP = 106;
inline constexpr int IDS_MENU_REBOOT = 107;
inline constexpr int IDS_MENU_AUTO_IP = 108;
inline constexpr int IDS_MENU_COPY = 140;
inline constexpr int IDS_MENU_COPY_IP = 141;
inline constexpr int IDS_MENU_EXPORT = 142;
inline constexpr int IDS_MENU_RETRY_FAILED = 143;
inline constexpr int IDS_MENU_APPLY_PLAN = 144;

// The text of string `id`, or "" for a number with no text.
std::string_view LoadString(int id);

}  // namespace norvane

// The fields of a camera list written for a script or a spreadsheet (JSON,
// CSV) or a person (an aligned table), in the order they are written, each
// with the desktop column whose value it carries.
#pragma once

#include <array>

#include "discovery/CameraTable.h"

namespace norvane {

struct ListingField {
  const char* key;      // JSON key and CSV column
  const char* heading;  // the aligned table's heading
  int column;           // the desktop column it shows, or kFirmwareTextField
};

// The firmware text a camera reports ("2.0.1"), which no column shows whole:
// the FW Ver. column shows its leading number, in hexadecimal. It is what an
// update's --expect-version and its report speak of.
inline constexpr int kFirmwareTextField = -1;

inline constexpr std::array<ListingField, 16> kListingFields = {{
    {"mac", "MAC Address", COL_MAC},
    {"ip", "IP Address", COL_IP},
    {"gateway", "Gateway", COL_GATEWAY},
    {"netmask", "Net Mask", COL_NET_MASK},
    {"dns1", "DNS1", COL_DNS1},
    {"dns2", "DNS2", COL_DNS2},
    {"http_port", "HTTP", COL_HTTP_PORT},
    {"rtsp_port", "RTSP", COL_RTSP_PORT},
    {"fw_ver", "FW Ver.", COL_FW_VERSION},
    {"firmware", "Firmware", kFirmwareTextField},
    {"run_time_s", "Run Time", COL_RUN_TIME},
    {"auto_ip", "AUTO", COL_AUTO},
    {"dhcp", "DHCP", COL_DHCP},
    {"user_id", "User ID", COL_USER_ID},
    {"seen_via", "Seen via", COL_SEEN_VIA},
    {"flags", "Flags", COL_FLAGS},
}};

}  // namespace norvane

/*
 * Turns a string number into its fixed English text. The views point at string literals, so they
 * stay valid for the whole run and need no owner.
 */
#include "res/Strings.h"

namespace norvane {

std::string_view LoadString(int id) {
  switch (id) {
    case 101: return "Windows sockets initialization failed.";
    case 102: return "IP Change";
    case 103: return "Update";
    case 104: return "Clear";
    case 105: return "Delete";
    case 106: return "DHCP";
    case 107: return "Reboot";
    case 108: return "Auto IP";
    // Column titles are found by adding the column to 111: column 3 is 114, "IP Address". The
    // numbers 111 to 128 must therefore stay without gaps and in the order of the columns.
    case 111: return "No.";
    case 112: return "FW Ver.";
    case 113: return "MAC Address";
    case 114: return "IP Address";
    case 115: return "Gateway";
    case 116: return "Net Mask";
    case 117: return "DNS1";
    case 118: return "DNS2";
    case 119: return "HTTP(P)";
    case 120: return "RTSP(P)";
    case 121: return "Run Time";
    case 122: return "UPDATE";
    case 123: return "AUTO";
    case 124: return "DHCP";
    case 125: return "User ID";
    case 126: return "Seen via";
    case 127: return "Flags";
    case 128: return "Last command";
    case 140: return "Copy";
    case 141: return "Copy IP address";
    case 142: return "Export...";
    case 143: return "Retry failed";
    case 144: return "Apply plan...";
    default: return "";
  }
}

}  // namespace norvane

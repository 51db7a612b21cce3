/*
 * Maps string numbers to fixed English texts; the views point at literals, so they stay valid for
 * the whole run.
 */
#include "res/Strings.h"

namespace norvane {

std::string_view LoadString(int id) {
  // These numbers repeat the IDS_ constants by hand, so change both together.
  switch (id) {
    case 101: return "Windows sockets initialization failed.";
    case 102: return "IP Change";
    case 103: return "Update";
    case 104: return "Clear";
    case 105: return "Delete";
    case 106: return "DHCP";
    case 107: return "Reboot";
    case 108: return "Auto IP";
    case 140: return "Copy";
    case 141: return "Copy IP address";
    case 142: return "Export...";
    case 143: return "Retry failed";
    case 144: return "Apply plan...";
    default: return "";
  }
}

}  // namespace norvane

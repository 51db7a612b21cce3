/*
 * Puts a reply's arrival point into words; the interface name alone decides whether there are any.
 */
#include "discovery/CameraReply.h"

#include "discovery/CameraText.h"

namespace norvane {

std::string SeenViaText(const ReplyOrigin& origin) {
  if (origin.interfaceName.empty()) return {};
  return origin.interfaceName + " " + FormatIpAddr(origin.localAddress);
}

}  // namespace norvane

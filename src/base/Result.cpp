#include "base/Result.h"

#include <cstring>

namespace norvane {

// The views point at string literals, so they stay valid for the whole run.
std::string_view ToString(ErrorCode code) {
  switch (code) {
    case ErrorCode::kSendSocket: return "send-socket";
    case ErrorCode::kMulticastOption: return "multicast-option";
    case ErrorCode::kInterfaceList: return "interface-list";
    case ErrorCode::kReceiveSocket: return "receive-socket";
    case ErrorCode::kReceiveBind: return "receive-bind";
    case ErrorCode::kReceiveThread: return "receive-thread";
    case ErrorCode::kProgressSocket: return "progress-socket";
    case ErrorCode::kProgressBind: return "progress-bind";
    case ErrorCode::kProgressThread: return "progress-thread";
    case ErrorCode::kNoSelection: return "no-selection";
    case ErrorCode::kNotFound: return "not-found";
    case ErrorCode::kDhcpOn: return "dhcp-on";
    case ErrorCode::kNotOneCamera: return "not-one-camera";
    case ErrorCode::kNoImagePath: return "no-image-path";
    case ErrorCode::kSameIpOrMac: return "same-ip-or-mac";
    case ErrorCode::kAddressInDoubt: return "address-in-doubt";
    case ErrorCode::kBusy: return "busy";
    case ErrorCode::kCancelled: return "cancelled";
    case ErrorCode::kClonedMac: return "cloned MAC address";
    case ErrorCode::kIpChangeFindings: return "IP change needs confirming";
    case ErrorCode::kMacChangeFindings: return "MAC change needs confirming";
    case ErrorCode::kFileWrite: return "file-write";
    case ErrorCode::kFileRead: return "file-read";
    case ErrorCode::kMalformedFile: return "malformed-file";
    case ErrorCode::kBadImage: return "bad-image";
    case ErrorCode::kImageLooksLikeText: return "image-looks-like-text";
    case ErrorCode::kInventory: return "inventory";
  }
  // Reached only by a value outside the cases above, such as a cast integer.
  return "unknown";
}

std::string Error::Message() const {
  std::string reason = context;
  // Zero means no system reason, so strerror is not asked and cannot add a misleading "Success".
  if (systemError != 0) {
    // The colon needs a context before it; without one the system's words stand alone in the
    // parentheses.
    if (!reason.empty()) reason += ": ";
    reason += std::strerror(systemError);
  }
  // With neither context nor errno, the text goes out without empty parentheses.
  return reason.empty() ? text : text + " (" + reason + ")";
}

Error MakeError(ErrorCode code, std::string text, std::string context) {
  return SystemError(code, std::move(text), 0, std::move(context));
}

Error SystemError(ErrorCode code, std::string text, int systemError, std::string context) {
  return Error{code, std::move(text), systemError, std::move(context)};
}

}  // namespace norvane

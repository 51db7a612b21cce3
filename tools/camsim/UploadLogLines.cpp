/*
 * Turns upload and image-writing events into JSON text, one line per event. The three upload lines
 * start from the same common keys and add their own, while the write lines build their whole
 * object. All of them end in Dump, which keeps odd bytes from stopping a line.
 */
#include "UploadLogLines.h"

#include <nlohmann/json.hpp>

#include "discovery/CameraText.h"

namespace norvane::camsim {

namespace {

// The braces form an object because each element is a pair that starts with a string. Cameras are
// numbered from 1 in the log: index 0 is logged as 1.
nlohmann::json Common(const char* event, const UploadLogContext& context, const UploadCheck& check) {
  return {{"t_ms", context.elapsedMs},
          {"event", event},
          {"camera", context.camera + 1},
          {"mac", FormatMacLower(context.mac)},
          {"address", context.cameraAddress},
          {"from", context.uploader},
          {"body_bytes", check.Facts().bodyBytes},
          {"started_ms", context.startedMs},
          {"ended_ms", context.elapsedMs}};
}

// File names come from the network; a byte that is not UTF-8 must not stop the line.
std::string Dump(const nlohmann::json& line) {
  // An indent of -1 keeps the object on one line, and line breaks inside strings are escaped.
  return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::string AcceptedUploadLine(const UploadLogContext& context, const UploadCheck& check) {
  nlohmann::json line = Common("upload", context, check);
  line["form"] = check.Form();
  line["file"] = check.Facts().fileName;
  line["image_length"] = check.Facts().imageLength;
  line["sha256"] = check.Facts().sha256Hex;
  const auto& version = check.Facts().firmwareVersion;
  // An image that names no version logs null, so the key is present either way.
  line["image_firmware"] = version ? nlohmann::json(*version) : nlohmann::json(nullptr);
  return Dump(line);
}

std::string RejectedUploadLine(const UploadLogContext& context, const UploadCheck& check) {
  nlohmann::json line = Common("upload-rejected", context, check);
  // Filled only for a rejected upload; otherwise both texts are empty.
  line["reason"] = check.Facts().defect.code;
  line["detail"] = check.Facts().defect.detail;
  return Dump(line);
}

std::string UploadFaultLine(const UploadLogContext& context, const UploadCheck& check, const char* fault) {
  nlohmann::json line = Common("upload-fault", context, check);
  // Given by the caller, as the check cannot tell: at "reject" it is complete, at "stall" or
  // "close" still in the body.
  line["fault"] = fault;
  return Dump(line);
}

std::string WriteProgressLine(double elapsedMs, std::size_t camera, const MacBytes& mac, std::uint8_t percent) {
  return Dump({{"t_ms", elapsedMs},
               {"event", "write-progress"},
               {"camera", camera + 1},
               {"mac", FormatMacLower(mac)},
               {"percent", percent}});
}

std::string WriteDoneLine(double elapsedMs, std::size_t camera, const MacBytes& mac, double writeMs,
                          const std::string& firmware, const char* then) {
  // elapsed_ms is how long the write took, whereas t_ms is the moment on the log's clock. `then`
  // must not be null, since a string is made from it.
  return Dump({{"t_ms", elapsedMs},
               {"event", "write-done"},
               {"camera", camera + 1},
               {"mac", FormatMacLower(mac)},
               {"elapsed_ms", writeMs},
               {"firmware", firmware},
               {"then", then}});
}

}  // namespace norvane::camsim

// The log's JSON lines about firmware uploads, one per upload:
//   {"event":"upload", ... "file", "image_length", "sha256"}       accepted
//   {"event":"upload-rejected", ... "reason", "detail"}            refused with 400
//   {"event":"upload-fault", ... "fault": "stall", "close" or "reject"}
//                                                                  a faulty camera gave up or refused a good upload
//   {"event":"write-progress", ... "percent"}                      one report of the write
// Each also names the camera (number and MAC), the address the upload came
// in on, the uploader and how much of the body arrived.
#pragma once

#include <string>

#include "UploadCheck.h"
#include "discovery/CameraPacket.h"

namespace norvane::camsim {

struct UploadLogContext {
  double elapsedMs = 0;
  std::size_t camera = 0;  // 0-based; logged 1-based like the fault options
  MacBytes mac{};
  std::string cameraAddress;
  std::string uploader;  // "127.0.0.1:40000"
};

std::string AcceptedUploadLine(const UploadLogContext& context, const UploadCheck& check);
std::string RejectedUploadLine(const UploadLogContext& context, const UploadCheck& check);
std::string UploadFaultLine(const UploadLogContext& context, const UploadCheck& check, const char* fault);
// A write-progress report the camera sent (the byte as sent, 0 to 255).
std::string WriteProgressLine(double elapsedMs, std::size_t camera, const MacBytes& mac, std::uint8_t percent);

}  // namespace norvane::camsim

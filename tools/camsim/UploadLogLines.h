// The log's JSON lines about firmware uploads, one per upload:
//   {"event":"upload", ... "file", "image_length", "sha256", "image_firmware"}
//                                                                  accepted
//   {"event":"upload-rejected", ... "reason", "detail"}            refused with 400
//   {"event":"upload-fault", ... "fault": "stall", "close" or "reject"}
//                                                                  a faulty camera gave up or refused a good upload
// Each also names the camera (number and MAC), the address the upload came
// in on, the uploader, how much of the body arrived, and when the connection
// was accepted and the upload concluded ("started_ms", "ended_ms").
// And about the writes that follow:
//   {"event":"write-progress", ... "percent"}                      one report of the write
//   {"event":"write-done", ... "elapsed_ms", "firmware", "then"}   the last report is out and the camera
//                                                                  restarts ("then": "restart" or
//                                                                  "no-apply") or goes ("no-return")
// Every line's "t_ms" (like the other times) counts from the simulator's start.
#pragma once

#include <string>

#include "UploadCheck.h"
#include "discovery/CameraPacket.h"

namespace norvane::camsim {

struct UploadLogContext {
  double elapsedMs = 0;    // now, when the upload concluded
  double startedMs = 0;    // when the connection was accepted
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
// The end of a write that took `writeMs`, after which the camera reports `firmware`.
std::string WriteDoneLine(double elapsedMs, std::size_t camera, const MacBytes& mac, double writeMs,
                          const std::string& firmware, const char* then);

}  // namespace norvane::camsim

// Firmware updates over real sockets: TCP uploads and one UDP progress listener.
#pragma once

#include "update/BrellUpdater.h"
#include "update/ProgressListener.h"
#include "update/UpdateBackend.h"

namespace norvane {

// Owns the one listener that its uploads share. Each updater gets a pointer to m_listener, so the
// backend must outlive the jobs it hands out.
class SocketUpdateBackend final : public UpdateBackend {
 public:
  SocketUpdateBackend(std::uint16_t progressPort, UpdateTimeouts timeouts, CBrellUpdater::Debug debug)
      : m_progressPort(progressPort), m_timeouts(timeouts), m_debug(std::move(debug)) {}

  Status OpenProgressListener() override { return m_listener.Start(m_progressPort); }
  void CloseProgressListener() override { m_listener.Stop(); }
  std::unique_ptr<UploadJob> StartUpload(const UploadTarget& target, std::shared_ptr<const FirmwareImage> image,
                                         Post post) override {
    // The image and post belong to this upload and are moved on; m_debug is not, since the next
    // upload needs it too.
    auto updater = std::make_unique<CBrellUpdater>(target, std::move(image), &m_listener, m_timeouts, std::move(post),
                                                   m_debug);
    updater->Start();
    return updater;
  }

  // A limit meant for an upload has to be set before its StartUpload, which passes m_timeouts on.
  UpdateTimeouts& Timeouts() { return m_timeouts; }

 private:
  std::uint16_t m_progressPort;
  UpdateTimeouts m_timeouts;
  CBrellUpdater::Debug m_debug;
  ProgressListener m_listener;
};

}  // namespace norvane

// Firmware updates without sockets: records each upload asked for and lets the
// test post the progress an uploader would.
#pragma once

#include <vector>

#include "update/UpdateBackend.h"

namespace norvane::testing {

class FakeUpdates final : public UpdateBackend {
 public:
  struct Started {
    UploadTarget target;
    std::shared_ptr<const FirmwareImage> image;
    Post post;
  };

  Status OpenProgressListener() override {
    ++listenerOpened;
    if (listenerProblem.empty()) return {};
    return MakeError(ErrorCode::kProgressBind, listenerProblem);
  }
  void CloseProgressListener() override { ++listenerClosed; }
  std::unique_ptr<UploadJob> StartUpload(const UploadTarget& target, std::shared_ptr<const FirmwareImage> image,
                                         Post post) override {
    // A real uploader's first word: 0 % as its thread starts.
    post(UpdateProgressMsg{UpdateState::kUpload, target.slot, target.row, 0});
    started.push_back({target, std::move(image), post});
    return std::make_unique<Job>(jobsAlive);
  }

  std::vector<Started> started;
  std::string listenerProblem;  // the message when the listener "cannot bind"
  int listenerOpened = 0;
  int listenerClosed = 0;
  int jobsAlive = 0;

 private:
  struct Job final : UploadJob {
    explicit Job(int& alive) : m_alive(alive) { ++m_alive; }
    ~Job() override { --m_alive; }
    int& m_alive;
  };
};

}  // namespace norvane::testing

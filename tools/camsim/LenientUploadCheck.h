// The check a camera uses in the simulator's lenient mode: it collects the
// request header, then takes the request as the desktop program's exact one
// when it is that, and as a standard form post otherwise.
#pragma once

#include <memory>
#include <string>

#include "UploadCheck.h"

namespace norvane::camsim {

class LenientUploadCheck final : public UploadCheck {
 public:
  static constexpr std::size_t kMaxHeaderBytes = 8192;

  explicit LenientUploadCheck(std::string cameraAddress);

  std::size_t Feed(std::span<const std::uint8_t> bytes) override;
  void EndOfStream() override;
  const UploadFacts& Facts() const override { return m_chosen ? m_chosen->Facts() : m_facts; }
  bool WantsContinue() const override { return m_chosen && m_chosen->WantsContinue(); }
  const char* Form() const override { return m_chosen ? m_chosen->Form() : "unknown"; }

 private:
  void Choose();

  std::string m_cameraAddress;
  std::string m_header;
  std::unique_ptr<UploadCheck> m_chosen;
  UploadFacts m_facts;  // until a check is chosen
};

}  // namespace norvane::camsim

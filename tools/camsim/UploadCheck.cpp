/*
 * Keeps the facts of one upload as a check reads it. The first ending counts: once the upload is
 * complete or rejected, EndOfStream and Reject change nothing, so the first defect is the one
 * logged.
 */
#include "UploadCheck.h"

namespace norvane::camsim {

void UploadCheckBase::EndOfStream() {
  if (m_facts.Finished()) return;
  Reject("closed-early", m_facts.state == UploadState::kHeader
                             ? "the sender stopped in the middle of the header"
                             : "the sender stopped after " + std::to_string(m_facts.bodyBytes) + " bytes of the body");
}

void UploadCheckBase::Reject(std::string code, std::string detail) {
  if (m_facts.Finished()) return;
  m_facts.state = UploadState::kRejected;
  m_facts.defect = {std::move(code), std::move(detail)};
}

void UploadCheckBase::DescribeImage(std::string fileName, std::uint64_t imageLength) {
  m_facts.fileName = std::move(fileName);
  m_facts.imageLength = imageLength;
}

// Call once, after the last TakeImage, because the fingerprint is finished here.
void UploadCheckBase::Complete() {
  m_facts.sha256Hex = m_hash.FinishHex();
  m_facts.firmwareVersion = m_version.Version();
  m_facts.state = UploadState::kComplete;
}

}  // namespace norvane::camsim

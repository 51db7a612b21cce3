/*
 * Gathers the request header up to its empty line, lets Choose replay it to find the check that
 * fits, and from then on passes every call to that check.
 */
#include "LenientUploadCheck.h"

#include "MultipartUploadCheck.h"
#include "UploadRequestCheck.h"

namespace norvane::camsim {

LenientUploadCheck::LenientUploadCheck(std::string cameraAddress) : m_cameraAddress(std::move(cameraAddress)) {}

std::size_t LenientUploadCheck::Feed(std::span<const std::uint8_t> bytes) {
  if (m_chosen) return m_chosen->Feed(bytes);
  if (m_facts.Finished()) return 0;
  std::size_t used = 0;
  while (used < bytes.size()) {
    // Tested before a byte is added, so a header of exactly 8192 bytes that ends in its empty line
    // is still taken.
    if (m_header.size() == kMaxHeaderBytes) {
      m_facts.state = UploadState::kRejected;
      m_facts.defect = {"header-too-long", "no end of the header within " + std::to_string(kMaxHeaderBytes) + " bytes"};
      return used;
    }
    m_header += static_cast<char>(bytes[used++]);
    // Both forms end their header at the first empty line.
    if (m_header.ends_with("\r\n\r\n")) {
      // Bytes after the header stay unused; the caller has to feed them again, and they then go to
      // m_chosen.
      Choose();
      break;
    }
  }
  return used;
}

void LenientUploadCheck::Choose() {
  const std::span<const std::uint8_t> header(reinterpret_cast<const std::uint8_t*>(m_header.data()), m_header.size());
  auto strict = std::make_unique<UploadRequestCheck>(m_cameraAddress);
  strict->Feed(header);
  if (strict->Facts().state == UploadState::kBody) {
    m_chosen = std::move(strict);
  } else {
    m_chosen = std::make_unique<MultipartUploadCheck>(m_header);
  }
  // Emptied only now, because the multipart check reads the header through a view while it is
  // constructed.
  m_header = std::string();
}

void LenientUploadCheck::EndOfStream() {
  if (m_chosen) return m_chosen->EndOfStream();
  if (m_facts.Finished()) return;
  m_facts.state = UploadState::kRejected;
  m_facts.defect = {"closed-early", "the sender stopped in the middle of the header"};
}

}  // namespace norvane::camsim

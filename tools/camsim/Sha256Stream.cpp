/*
 * Wraps an OpenSSL digest context, which the constructor sets up or throws, Update feeds and
 * FinishHex closes.
 */
#include "Sha256Stream.h"

#include <openssl/evp.h>

#include <stdexcept>

#include "HexText.h"

namespace norvane::camsim {

void Sha256Stream::FreeContext::operator()(evp_md_ctx_st* context) const { EVP_MD_CTX_free(context); }

Sha256Stream::Sha256Stream() : m_context(EVP_MD_CTX_new()) {
  if (!m_context || EVP_DigestInit_ex(m_context.get(), EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("SHA-256 is not available");
  }
}

Sha256Stream::~Sha256Stream() = default;
Sha256Stream::Sha256Stream(Sha256Stream&&) noexcept = default;
Sha256Stream& Sha256Stream::operator=(Sha256Stream&&) noexcept = default;

void Sha256Stream::Update(std::span<const std::uint8_t> bytes) {
  // An empty span may carry a null pointer, so it is not passed on.
  if (!bytes.empty()) EVP_DigestUpdate(m_context.get(), bytes.data(), bytes.size());
}

std::string Sha256Stream::FinishHex() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // Finalising ends the context, so no Update may follow. The 32 digest bytes become 64 hex
  // digits.
  EVP_DigestFinal_ex(m_context.get(), digest, &length);
  return HexLower({digest, length});
}

}  // namespace norvane::camsim

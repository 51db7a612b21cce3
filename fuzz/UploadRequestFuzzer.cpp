// Fuzzes the simulated camera's reading of a firmware upload request, strict
// and lenient, with the bytes arriving in pieces of any size.
// Input: one byte choosing the check and the piece size, then the request.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "LenientUploadCheck.h"
#include "UploadRequestCheck.h"

using namespace norvane::camsim;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t control = data[0];
  std::unique_ptr<UploadCheck> check;
  if (control & 0x80) {
    check = std::make_unique<LenientUploadCheck>("127.10.0.1");
  } else {
    check = std::make_unique<UploadRequestCheck>("127.10.0.1");
  }
  const std::size_t piece = 1 + (control & 0x7F) * 13;
  std::span<const std::uint8_t> rest(data + 1, size - 1);
  int stuck = 0;
  while (!rest.empty() && !check->Facts().Finished()) {
    const std::size_t used = check->Feed(rest.first(std::min(piece, rest.size())));
    if (used > rest.size()) __builtin_trap();
    rest = rest.subspan(used);
    // A check may stop where the header ends, but it must go on when fed again.
    stuck = used == 0 ? stuck + 1 : 0;
    if (stuck > 2) __builtin_trap();
  }
  check->EndOfStream();
  const UploadFacts& facts = check->Facts();
  if (!facts.Finished()) __builtin_trap();
  if (facts.state == UploadState::kComplete && (facts.sha256Hex.size() != 64 || facts.imageLength > facts.bodyBytes)) {
    __builtin_trap();
  }
  return 0;
}

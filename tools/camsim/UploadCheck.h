// What a camera makes of the bytes of one firmware upload as they arrive: the
// request header, then the body, in which the image is fingerprinted and
// searched for the firmware version it names on the fly. Every form of
// request a camera understands has this interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "FirmwareVersionScanner.h"
#include "Sha256Stream.h"

namespace norvane::camsim {

enum class UploadState { kHeader, kBody, kComplete, kRejected };

// Why an upload was refused; the code is what the log and the tests key on.
struct UploadDefect {
  std::string code;    // "header-mismatch", "bad-trailer", "closed-early", ...
  std::string detail;  // a sentence for a person reading the log
};

struct UploadFacts {
  UploadState state = UploadState::kHeader;
  std::uint64_t bodyBytes = 0;  // bytes taken after the header
  UploadDefect defect;          // set when rejected
  std::string fileName;         // set once known
  std::uint64_t imageLength = 0;
  std::string sha256Hex;  // set when complete
  // Set when complete, if the image names a firmware version (see FirmwareVersionScanner).
  std::optional<std::string> firmwareVersion;

  bool Finished() const { return state == UploadState::kComplete || state == UploadState::kRejected; }
};

class UploadCheck {
 public:
  virtual ~UploadCheck() = default;

  // Takes bytes in the order they arrived and returns how many it used. It
  // stops short of the end only where the header ends, where the upload is
  // complete, or where it was rejected; bytes after a complete upload are not
  // part of it.
  virtual std::size_t Feed(std::span<const std::uint8_t> bytes) = 0;

  // The sender will send nothing more: an upload that is not complete by now
  // is rejected.
  virtual void EndOfStream() = 0;

  virtual const UploadFacts& Facts() const = 0;

  // True when the sender asked to hear "100 Continue" before it sends the body.
  virtual bool WantsContinue() const { return false; }

  // "strict" (the desktop program's exact request) or "form" (a standard form post).
  virtual const char* Form() const = 0;
};

// The bookkeeping shared by checks that read the bytes themselves.
class UploadCheckBase : public UploadCheck {
 public:
  void EndOfStream() override;
  const UploadFacts& Facts() const override { return m_facts; }

 protected:
  UploadState State() const { return m_facts.state; }
  std::uint64_t BodyBytes() const { return m_facts.bodyBytes; }
  void Reject(std::string code, std::string detail);
  void EnterBody() { m_facts.state = UploadState::kBody; }
  void DescribeImage(std::string fileName, std::uint64_t imageLength);
  // Takes the next piece of the image: fingerprints it and looks for its version.
  void TakeImage(std::span<const std::uint8_t> bytes) {
    m_hash.Update(bytes);
    m_version.Feed(bytes);
  }
  void CountBody(std::size_t bytes) { m_facts.bodyBytes += bytes; }
  void Complete();

 private:
  UploadFacts m_facts;
  Sha256Stream m_hash;
  FirmwareVersionScanner m_version;
};

}  // namespace norvane::camsim

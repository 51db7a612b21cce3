// How the core reports what went wrong: a code to act on, the operator's
// message word for word, and the system's reason where there is one. The core
// reports; the window or the command line decides what to show.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace norvane {

enum class ErrorCode {
  kSendSocket,          // the datagram socket for commands and searches
  kMulticastOption,     // the multicast time-to-live could not be set
  kInterfaceList,       // the host's own addresses could not be read
  kReceiveSocket,       // the reply port's socket could not be made
  kReceiveBind,         // the reply port is taken
  kReceiveThread,       // the receive thread could not start
  kProgressSocket,      // the write-progress port's socket could not be made
  kProgressBind,        // the write-progress port is taken
  kProgressThread,      // the write-progress listener's thread could not start
  kNoSelection,         // no camera to act on
  kNotFound,            // a named camera did not answer
  kDhcpOn,              // an IP change to a camera whose DHCP is on
  kNotOneCamera,        // a MAC change needs exactly one camera
  kNoImagePath,         // an update without an image path
  kSameIpOrMac,         // two cameras of an update share an address or a MAC
  kAddressInDoubt,      // where an update would go is not where the camera answered from
  kBusy,                // another update batch, or another save, is under way
  kCancelled,           // the operator said no
  kClonedMac,           // more than one camera answers with a MAC address a command is for
  kIpChangeFindings,    // an IP change would do something the operator should know first
  kMacChangeFindings,   // a MAC change would do something the operator should know first
  kFileWrite,           // a file could not be written; the old one, if any, is left as it was
  kFileRead,            // a file could not be read: missing, not a regular file, too large
  kMalformedFile,       // a file is not in the format it was read as
  kBadImage,            // a firmware image that cannot be sent: missing, empty, too large, not a file
  kImageLooksLikeText,  // a firmware image that looks like text; sent only when the operator agrees
  kInventory,           // the inventory file cannot be opened, read or written
};

std::string_view ToString(ErrorCode code);

struct [[nodiscard]] Error {
  ErrorCode code;
  std::string text;     // the operator's message, word for word
  int systemError = 0;  // errno; 0 when the system gave no reason
  std::string context;  // what it concerned, e.g. "port 59164"; may be empty

  // The message with its reason after it:
  // "Recv Socket Binding Failed! (port 59164: Address already in use)".
  std::string Message() const;
};

// An Error the system gave no reason for: every Error without an errno is made here.
Error MakeError(ErrorCode code, std::string text, std::string context = {});
// An Error whose reason is the system's error `systemError` (an errno value; 0: none).
Error SystemError(ErrorCode code, std::string text, int systemError, std::string context = {});

// Success, or an Error.
class [[nodiscard]] Status {
 public:
  Status() = default;
  Status(Error error) : m_error(std::move(error)), m_failed(true) {}  // NOLINT: implicit on purpose

  bool Ok() const { return !m_failed; }
  explicit operator bool() const { return Ok(); }
  const Error& GetError() const { return m_error; }

 private:
  Error m_error = MakeError(ErrorCode::kCancelled, {});
  bool m_failed = false;
};

// A value, or an Error.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : m_value(std::move(value)) {}      // NOLINT: implicit on purpose
  Result(Error error) : m_value(std::move(error)) {}  // NOLINT: implicit on purpose

  bool Ok() const { return std::holds_alternative<T>(m_value); }
  explicit operator bool() const { return Ok(); }
  const T& Value() const { return std::get<T>(m_value); }
  T& Value() { return std::get<T>(m_value); }
  const T* operator->() const { return &Value(); }
  T* operator->() { return &Value(); }
  const T& operator*() const { return Value(); }
  T& operator*() { return Value(); }
  const Error& GetError() const { return std::get<Error>(m_value); }
  Status ToStatus() const { return Ok() ? Status() : Status(GetError()); }

 private:
  std::variant<T, Error> m_value;
};

}  // namespace norvane

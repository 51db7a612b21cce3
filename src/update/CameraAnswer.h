// The camera's HTTP answer to an upload, read piece by piece as it arrives.
// Only the final status line counts ("HTTP/1.1 400 Bad Request"): a 2xx says
// the camera took the request, any other status that it refused it. Interim
// 1xx answers and lines that are no status line are passed over. At most
// kMaxBytes are looked at, so a camera that keeps sending cannot grow it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace norvane {

class CameraAnswer {
 public:
  static constexpr std::size_t kMaxBytes = 1024;

  enum class Outcome {
    kPending,   // no final status yet; more may come
    kAccepted,  // a 2xx status
    kRefused,   // any other final status
    kNoStatus,  // bytes came, but no final status line within them
    kNothing,   // the connection ended before a single byte
  };

  // Bytes that arrived; ignored once the outcome is settled.
  void Take(std::string_view bytes);
  // The connection ended (closed by the camera, or failed): a last line
  // without its line end still counts.
  void End();

  Outcome Result() const { return m_outcome; }
  // The final status line without its line end, its control characters
  // escaped (EscapeForDisplay); empty unless accepted or refused.
  const std::string& StatusLine() const { return m_statusLine; }

 private:
  void TakeLine(std::string_view line);

  Outcome m_outcome = Outcome::kPending;
  std::size_t m_taken = 0;
  std::string m_line;  // the line arriving, without its line end
  std::string m_statusLine;
};

}  // namespace norvane

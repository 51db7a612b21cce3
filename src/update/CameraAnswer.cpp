#include "update/CameraAnswer.h"

#include <optional>

#include "base/DisplayText.h"

namespace norvane {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The status code of "HTTP/d.d ddd[ reason]"; nothing for any other line.
std::optional<int> StatusCode(std::string_view line) {
  constexpr std::string_view kStart = "HTTP/";
  if (line.size() < 12 || !line.starts_with(kStart)) return std::nullopt;
  const std::string_view rest = line.substr(kStart.size());
  if (!IsDigit(rest[0]) || rest[1] != '.' || !IsDigit(rest[2]) || rest[3] != ' ') return std::nullopt;
  const std::string_view code = rest.substr(4, 3);
  if (!IsDigit(code[0]) || !IsDigit(code[1]) || !IsDigit(code[2])) return std::nullopt;
  if (rest.size() > 7 && rest[7] != ' ') return std::nullopt;
  return (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
}

}  // namespace

void CameraAnswer::Take(std::string_view bytes) {
  for (char c : bytes) {
    if (m_outcome != Outcome::kPending) return;
    if (m_taken == kMaxBytes) {
      m_outcome = Outcome::kNoStatus;
      return;
    }
    ++m_taken;
    if (c != '\n') {
      m_line += c;
      continue;
    }
    if (m_line.ends_with('\r')) m_line.pop_back();
    TakeLine(m_line);
    m_line.clear();
  }
  if (m_outcome == Outcome::kPending && m_taken == kMaxBytes) m_outcome = Outcome::kNoStatus;
}

void CameraAnswer::End() {
  if (m_outcome != Outcome::kPending) return;
  if (!m_line.empty()) TakeLine(m_line);
  if (m_outcome == Outcome::kPending) m_outcome = m_taken == 0 ? Outcome::kNothing : Outcome::kNoStatus;
}

void CameraAnswer::TakeLine(std::string_view line) {
  const std::optional<int> code = StatusCode(line);
  if (!code || *code < 200) return;  // no status line, or an interim answer: the final one is still to come
  m_outcome = *code < 300 ? Outcome::kAccepted : Outcome::kRefused;
  // The trace shows it on a terminal: a control character from the network
  // must not act on it.
  m_statusLine = EscapeForDisplay(line);
}

}  // namespace norvane

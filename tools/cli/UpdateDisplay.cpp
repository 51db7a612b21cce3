#include "UpdateDisplay.h"

#include "base/DisplayText.h"
#include "discovery/CameraText.h"

namespace norvane::cli {

void UpdateDisplay::AddCamera(const MacBytes& mac, const std::string& address) {
  m_lines.push_back({mac, address, "Ready"});
  if (!m_live) PrintLine(m_lines.back());
}

void UpdateDisplay::PrintLine(const Line& line) {
  // A status can carry a camera's text (the firmware it came back with).
  const std::string status = m_live ? EscapeForDisplay(line.status) : line.status;
  std::fprintf(m_out, "%s  %-15s  %s\n", FormatMacUpper(line.mac).c_str(), line.address.c_str(), status.c_str());
}

void UpdateDisplay::Redraw() {
  // Move back to the block's first line and write every line again.
  if (m_drawn) std::fprintf(m_out, "\x1b[%zuA", m_lines.size());
  for (const Line& line : m_lines) {
    std::fprintf(m_out, "\r\x1b[2K");
    PrintLine(line);
  }
  m_drawn = true;
  std::fflush(m_out);
}

void UpdateDisplay::SetStatus(const MacBytes& mac, const std::string& status) {
  for (Line& line : m_lines) {
    if (line.mac != mac || line.status == status) continue;
    line.status = status;
    if (m_live) {
      Redraw();
    } else {
      PrintLine(line);
      std::fflush(m_out);
    }
  }
}

bool UpdateDisplay::HasStatus(const MacBytes& mac, const std::string& status) const {
  for (const Line& line : m_lines) {
    if (line.mac == mac) return line.status == status;
  }
  return false;
}

}  // namespace norvane::cli

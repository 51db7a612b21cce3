// One line per camera of a firmware update: a live block redrawn in place on a
// terminal, with the statuses escaped for display, plain lines (one per change)
// otherwise.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "discovery/CameraPacket.h"

namespace norvane::cli {

class UpdateDisplay {
 public:
  UpdateDisplay(std::FILE* out, bool live) : m_out(out), m_live(live) {}

  // Adds a camera line; cameras keep the order they were added in.
  void AddCamera(const MacBytes& mac, const std::string& address);
  void SetStatus(const MacBytes& mac, const std::string& status);
  // True when the camera's last status is `status`.
  bool HasStatus(const MacBytes& mac, const std::string& status) const;
  const std::string& StatusOf(std::size_t index) const { return m_lines[index].status; }

 private:
  struct Line {
    MacBytes mac;
    std::string address;
    std::string status;
  };
  void Redraw();
  void PrintLine(const Line& line);

  std::FILE* m_out;
  bool m_live;
  bool m_drawn = false;
  std::vector<Line> m_lines;
};

}  // namespace norvane::cli

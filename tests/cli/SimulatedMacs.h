// The MAC addresses of the simulator's cameras (02:4E:56:00:00:01 onwards),
// written as the tests give them to the tool.
#pragma once

#include <cstdio>
#include <string>

namespace norvane::testing {

// Camera n as the tool's table writes it, in capitals.
inline std::string Mac(int n) {
  char text[18];
  std::snprintf(text, sizeof text, "02:4E:56:00:00:%02X", static_cast<unsigned char>(n));
  return text;
}

// Camera n as the simulator's log writes it, in small letters.
inline std::string LogMac(int n) {
  char text[18];
  std::snprintf(text, sizeof text, "02:4e:56:00:00:%02x", static_cast<unsigned char>(n));
  return text;
}

}  // namespace norvane::testing

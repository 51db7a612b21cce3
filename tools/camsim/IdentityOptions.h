// Which simulated cameras are not what a tidy network would have: clones that
// answer with the MAC address of the camera before them, cameras that answer with
// its IP address, and cameras configured in another subnet than the host that
// searches. Each option names cameras by their 1-based number, comma-separated.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvane::camsim {

struct CameraIdentity {
  bool copiesMac = false;    // reports the MAC address of the camera before it
  bool copiesIp = false;     // reports the IP address of the camera before it
  bool otherSubnet = false;  // reports an address and mask that leave the searching host outside
};

enum class IdentityKind { kDuplicateMac, kDuplicateIp, kOtherSubnet };

class IdentityPlan {
 public:
  explicit IdentityPlan(int cameras = 0) : m_cameras(static_cast<std::size_t>(cameras)) {}

  // Gives `kind` to every camera numbered in `list` ("2,3"). Returns an error
  // text, leaving the plan unchanged, when a number is malformed or out of
  // range, when camera 1 is to copy the camera before it (there is none), or
  // when a camera would both copy an address and sit in another subnet.
  std::optional<std::string> Add(IdentityKind kind, std::string_view list);

  // What camera `index` (0-based) reports; its own identity outside the plan.
  CameraIdentity For(std::size_t index) const;

 private:
  std::vector<CameraIdentity> m_cameras;
};

}  // namespace norvane::camsim

/*
 * Applies an option to a copy of the plan and keeps the copy only if every camera in the list
 * passes, so an error halfway changes nothing.
 */
#include "IdentityOptions.h"

#include "CameraList.h"

namespace norvane::camsim {

std::optional<std::string> IdentityPlan::Add(IdentityKind kind, std::string_view list) {
  std::string error;
  const auto indexes = ParseCameraList(list, m_cameras.size(), error);
  if (!indexes) return error;
  std::vector<CameraIdentity> changed = m_cameras;
  for (std::size_t i : *indexes) {
    CameraIdentity& identity = changed[i];
    const bool copies = kind == IdentityKind::kDuplicateMac || kind == IdentityKind::kDuplicateIp;
    if (copies && i == 0) return "camera 1 has no camera before it to copy";
    switch (kind) {
      case IdentityKind::kDuplicateMac: identity.copiesMac = true; break;
      case IdentityKind::kDuplicateIp: identity.copiesIp = true; break;
      case IdentityKind::kOtherSubnet: identity.otherSubnet = true; break;
    }
    // This also sees flags from earlier Add calls: after kDuplicateIp for "2", kOtherSubnet for
    // "1,2" marks camera 1 in the copy, fails at camera 2 and leaves the plan as it was.
    if (identity.copiesIp && identity.otherSubnet) {
      return "camera " + std::to_string(i + 1) + " cannot both copy an IP address and sit in another subnet";
    }
  }
  m_cameras = std::move(changed);
  return std::nullopt;
}

CameraIdentity IdentityPlan::For(std::size_t index) const {
  return index < m_cameras.size() ? m_cameras[index] : CameraIdentity{};
}

}  // namespace norvane::camsim

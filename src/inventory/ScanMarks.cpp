/*
 * Counts what the marks of a scan hold and words the counts as one line.
 */
#include "inventory/ScanMarks.h"

namespace norvane {

std::size_t ScanMarks::ChangedCameras() const {
  // A set, since `changed` has an entry for each field: three fields of one camera count once.
  std::set<Identity> cameras;
  for (const auto& [camera, change] : changed) cameras.insert(camera);
  return cameras.size();
}

std::string ScanMarks::Summary() const {
  std::string text;
  auto add = [&text](std::size_t count, const char* word) {
    if (count == 0) return;
    text += (text.empty() ? "" : ", ") + std::to_string(count) + " " + word;
  };
  add(added.size(), "new");
  add(gone.size(), "gone");
  add(ChangedCameras(), "changed");
  return text;
}

}  // namespace norvane

/*
 * Matches cameras by the pair of MAC address and answering address. MarkScan walks the scan first,
 * finding new cameras and changed fields and gathering who was seen, then walks the previous
 * scan's cameras, which needs that gathered set to tell who is gone.
 */
#include "inventory/ScanMarks.h"

#include <map>

namespace norvane {

std::size_t ScanMarks::ChangedCameras() const {
  std::set<Identity> cameras;
  // `changed` holds one entry per field, so a camera with both "ip" and "firmware" changed must be
  // counted once.
  for (const auto& [camera, change] : changed) cameras.insert(camera);
  return cameras.size();
}

std::string ScanMarks::Summary() const {
  std::string text;
  auto add = [&text](std::size_t count, const char* word) {
    if (count == 0) return;
    // Counts of 3, 0 and 2 give "3 new, 2 changed".
    text += (text.empty() ? "" : ", ") + std::to_string(count) + " " + word;
  };
  add(added.size(), "new");
  add(gone.size(), "gone");
  add(ChangedCameras(), "changed");
  return text;
}

ScanMarks MarkScan(const InventoryMemory& before, const std::vector<SeenCamera>& now,
                   const std::vector<std::string>& interfaces) {
  std::map<ScanMarks::Identity, const InventoryCamera*> known;
  // The pointers borrow from `before.known`; of two entries with one identity the later wins.
  for (const InventoryCamera& camera : before.known) known[{camera.mac, camera.source}] = &camera;
  std::set<ScanMarks::Identity> seen;
  std::set<std::string> searched(interfaces.begin(), interfaces.end());
  const bool searchedKnown = !searched.empty();
  ScanMarks marks;
  for (const SeenCamera& camera : now) {
    ScanMarks::Identity identity{camera.mac, camera.source};
    seen.insert(identity);
    // Without interface names, an interface on which nobody answered counts as not searched, so
    // its silent cameras are not marked gone.
    if (!searchedKnown) searched.insert(camera.interface);
    const auto found = known.find(identity);
    if (found == known.end()) {
      marks.added.insert(std::move(identity));
      continue;
    }
    // A field it did not have before is no change, as in the inventory's history.
    for (const auto& [field, was] : found->second->values) {
      const auto value = camera.values.find(field);
      // A field missing from this scan is no change either.
      if (value != camera.values.end() && value->second != was) {
        marks.changed.push_back({identity, {field, was}});
      }
    }
  }
  for (const std::size_t index : before.latest) {
    const InventoryCamera& camera = before.known[index];
    if (!seen.contains({camera.mac, camera.source}) && searched.contains(camera.interface)) {
      marks.gone.push_back(camera);
    }
  }
  return marks;
}

}  // namespace norvane

// What a whole scan shows against the inventory's memory of the scans before
// it: the cameras never seen before (their MAC address and the address they
// answered from are new to the inventory), the cameras the previous scan saw
// on an interface searched now that are silent now, and the fields of a
// known camera that read otherwise than when it was last seen. ScanWriter
// works them out as it writes the scan.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "inventory/Inventory.h"

namespace norvane {

struct ScanMarks {
  using Identity = std::pair<std::string, std::string>;  // MAC address, the address it answered from
  struct FieldChange {
    std::string field;  // a key of the camera list ("ip", "firmware", ...)
    std::string before;
  };
  std::set<Identity> added;
  std::vector<InventoryCamera> gone;
  std::vector<std::pair<Identity, FieldChange>> changed;  // camera by camera, field by field

  bool Empty() const { return added.empty() && gone.empty() && changed.empty(); }
  // How many cameras have a changed field.
  std::size_t ChangedCameras() const;
  // "3 new, 1 gone, 2 changed"; the counts that are not 0, empty when none.
  std::string Summary() const;
};

}  // namespace norvane

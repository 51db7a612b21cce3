// A camera list written as JSON or CSV read back, field by field: what a test
// or a script uses to check that a file holds exactly the listing's fields.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/Result.h"
#include "discovery/CameraListing.h"

namespace norvane {

// One camera of a list: each field's key with its value as text.
using ListedCamera = std::map<std::string, std::string>;

// The cameras of `text`, in the order written. Values are texts as the CSV
// writer makes them: a number in decimal, a truth value "true" or "false", the
// flags' names joined by ", "; a CSV text cell keeps the apostrophe of a
// formula guard (it cannot be told from one the camera sent). An error
// (kMalformedFile) for a text that is not in `format`, a header or a camera
// whose fields are not exactly the keys of the listed columns of `columns`, a
// value of another kind, or the aligned table, which is for reading by a
// person only.
Result<std::vector<ListedCamera>> ReadCameraList(std::string_view text, ListingFormat format,
                                                 std::span<const CameraColumn> columns = CameraColumns());

}  // namespace norvane

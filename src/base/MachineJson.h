// The version of the JSON the programs write for other programs: the camera
// list, the inventory, history and diff, each command's result, the rollout
// report and the watch's lines. Every document carries it under "schema" (a
// list, on each of its elements, so that the list stays a plain array for jq
// and for --from). The documents are described in docs/schema/; a change that
// removes, renames or retypes a field raises this number, a new field does not.
#pragma once

namespace norvane {

inline constexpr const char* kJsonSchemaKey = "schema";
inline constexpr int kJsonSchemaVersion = 1;

}  // namespace norvane

// How the inventory keeps a camera's values in its row, and how it words its
// failures: shared by the inventory and the writer of a scan.
#pragma once

#include <map>
#include <string>

#include "base/Result.h"

namespace norvane {

// A camera's values as the JSON object its row keeps, and back.
std::string EncodeCameraValues(const std::map<std::string, std::string>& values);
std::map<std::string, std::string> DecodeCameraValues(const std::string& text);

// `error` of the inventory at `path`: "The inventory PATH cannot be used" with the reason.
Error InventoryFailure(const std::string& path, const Error& error);

}  // namespace norvane

// The cameras a scan listed, printed for a person (aligned table) or a script
// (JSON, CSV), with the values the desktop program's columns show.
#pragma once

#include <ostream>
#include <string>

#include "discovery/CameraTable.h"

namespace norvane::cli {

enum class Format { Table, Json, Csv };

void PrintCameras(const CameraTable& table, Format format, std::ostream& out);

}  // namespace norvane::cli

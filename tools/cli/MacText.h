// MAC addresses as operators type them, read as the window reads them.
#pragma once

#include "discovery/CameraText.h"

namespace norvane::cli {

using norvane::ParseMac;

}  // namespace norvane::cli

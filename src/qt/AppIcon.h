// The program's icon, drawn rather than loaded: a camera with a lens and a
// status light.
#pragma once

#include <QIcon>

namespace norvane::qt {

QIcon MakeAppIcon();

}  // namespace norvane::qt

// The core's phrases in the user's language (see discovery/ShownPhrases.h),
// made with the window's translations; the window puts them in use when it is made.
#pragma once

#include "discovery/ShownPhrases.h"

namespace norvane::qt {

ShownPhrases TranslatedPhrases();

}  // namespace norvane::qt

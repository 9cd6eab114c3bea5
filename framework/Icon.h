// Icons of the program's own resources: shared handles, never freed.
#pragma once

#include "framework/Types.h"

namespace afx {

// The shared handle of icon resource nIDResource at the standard icon size;
// the same handle for the same id, or null when there is no such icon.
HICON LoadIcon(UINT nIDResource);

} // namespace afx

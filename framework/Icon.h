// Icons of the program's own resources: shared handles, never freed.
//
// Linked, not chosen at run time: LoadIcon is defined by afx_Icon
// (framework/<backend>/Icon.cpp) in the program and again by fake_Icon
// (tests/fakes/FakeIcon.cpp) in the tests that link the fake in its place.
#pragma once

#include "framework/Types.h"

namespace afx {

// The shared handle of icon resource nIDResource at the standard icon size;
// the same handle for the same id, or null when there is no such icon.
HICON LoadIcon(UINT nIDResource);

} // namespace afx

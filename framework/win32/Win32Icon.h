// The images of the Win32 backend's icons at other sizes than LoadIcon's. Internal.
#pragma once

#include "framework/Types.h"

namespace afx::win32 {

// The drawing of the same icon resource at the notification area's size for the
// DPI it is shown at now (16 pixels at 96 DPI, 24 at 144); the handle itself
// when it is not one of LoadIcon's. Kept for the life of the program.
HICON TrayImage(HICON icon);

} // namespace afx::win32

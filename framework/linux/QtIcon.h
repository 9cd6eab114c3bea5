// How the Qt backend gives icons handles. Internal to framework/qt.
#pragma once

#include "framework/Icon.h"

class QIcon;

namespace afx::qt {

// The icon behind a handle from LoadIcon, with every size of the resource; a
// null QIcon for any other handle. Needs the application object.
QIcon IconOf(HICON hIcon);

} // namespace afx::qt

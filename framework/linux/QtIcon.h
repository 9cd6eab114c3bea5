// Icons on Qt. An HICON from LoadIcon names a QIcon with every size of the icon
// resource, a PNG per size among the program's Qt resources (:/icons/<id>/<size>.png),
// each decoded only when drawn at that size (QtIconEngine.h); where Windows picks one
// image for a size, Qt scales the nearest. Internal to framework/linux.
#pragma once

#include "framework/Icon.h"

class QIcon;

namespace afx::qt {

// The icon behind a handle from LoadIcon, with every size of the resource; a
// null QIcon for any other handle. Needs the application object.
QIcon IconOf(HICON hIcon);

} // namespace afx::qt

// How the Qt backend gives menus handles. Internal to framework/qt.
#pragma once

#include "framework/Menu.h"

class QMenu;
class QAction;

namespace afx::qt {

// The widget behind a live menu handle, or null.
QMenu* MenuOf(HMENU hMenu);
// The command id of an item made from the menu table, or 0 (a separator, a popup).
UINT CommandOf(const QAction* action);

} // namespace afx::qt

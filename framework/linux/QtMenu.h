// Menus on Qt. An HMENU names a QMenu made from the program's menu table (LoadMenu,
// GetSubMenu, CreatePopupMenu), each item a QAction that carries its command id;
// MF_GRAYED is a disabled action, the default item (SetMenuDefaultItem) Qt's default
// action, TrackPopupMenu is QMenu::exec. A chosen item reaches the window as
// WM_COMMAND with its id, posted: from TrackPopupMenu and from the tray menu that a
// StatusNotifierItem host draws itself (QtShell.h) alike. Internal to framework/linux.
#pragma once

#include "framework/Menu.h"

class QMenu;
class QAction;

namespace afx::qt {

// The widget behind a live menu handle, or null.
QMenu* MenuOf(HMENU hMenu);
// The command id of an item made from the menu table, or 0 (a separator, a popup).
UINT CommandOf(const QAction* action);
// Posts WM_COMMAND with the chosen item's command to the window; nothing for no
// choice, a separator or a popup.
void PostCommand(HWND hWnd, const QAction* chosen);

} // namespace afx::qt

#include "framework/Menu.h"
#include "framework/Resource.h"
#include "framework/Wnd.h"
#include "framework/linux/QtMenu.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>

#include <cstdint>
#include <map>

namespace afx {

namespace {

constexpr char kCommandProperty[] = "afxCommand";

// Every live menu and popup by handle. Handles are never reused, so a stale one
// never names a later menu.
std::map<HMENU, QPointer<QMenu>>& Menus() {
    static std::map<HMENU, QPointer<QMenu>> menus;
    return menus;
}

// Counting starts at 1, so a null handle never names a menu.
HMENU Register(QMenu* menu) {
    static std::uintptr_t lastHandle = 0;
    const HMENU hMenu = reinterpret_cast<HMENU>(++lastHandle);
    Menus()[hMenu] = menu;
    return hMenu;
}

HMENU HandleOf(const QMenu* menu) {
    for (const auto& [hMenu, widget] : Menus())
        if (widget == menu)
            return hMenu;
    return nullptr;
}

// Positions count from 0 and include separators: with items A, separator, B, position 2 is B.
QAction* ActionAt(HMENU hMenu, int nPos) {
    QMenu* menu = qt::MenuOf(hMenu);
    if (!menu || nPos < 0)
        return nullptr;
    const auto actions = menu->actions();
    return nPos < actions.size() ? actions[nPos] : nullptr;
}

} // namespace

namespace qt {

// The QPointer turns null when Qt deletes the widget, so a handle whose entry is still in the map
// also gives null here.
QMenu* MenuOf(HMENU hMenu) {
    const auto it = Menus().find(hMenu);
    return it == Menus().end() ? nullptr : it->second.data();
}

UINT CommandOf(const QAction* action) {
    if (!action)
        return 0;
    const QVariant command = action->property(kCommandProperty);
    return command.isValid() ? command.toUInt() : 0;
}

void PostCommand(HWND hWnd, const QAction* chosen) {
    const UINT command = chosen && !chosen->menu() ? CommandOf(chosen) : 0;
    if (command)
        PostMessage(hWnd, WM_COMMAND, command, 0);
}

} // namespace qt

HMENU LoadMenu(UINT nIDResource) {
    const MenuResource* resource = FindMenuResource(nIDResource);
    if (!resource || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    // The bar has no parent, so it lives until DestroyMenu is called on its handle.
    auto* bar = new QMenu;
    const HMENU hMenu = Register(bar);
    for (const MenuPopup& popup : resource->popups) {
        QMenu* popupMenu = bar->addMenu(QString::fromUtf8(popup.caption));
        Register(popupMenu);
        for (const MenuItem& item : popup.items) {
            if (!item.text) {
                popupMenu->addSeparator();
                continue;
            }
            QAction* action = popupMenu->addAction(QString::fromUtf8(item.text));
            action->setProperty(kCommandProperty, item.id);
        }
    }
    return hMenu;
}

HMENU GetSubMenu(HMENU hMenu, int nPos) {
    const QAction* action = ActionAt(hMenu, nPos);
    return action && action->menu() ? HandleOf(action->menu()) : nullptr;
}

BOOL SetMenuDefaultItem(HMENU hMenu, UINT uItem, UINT fByPos) {
    QMenu* menu = qt::MenuOf(hMenu);
    if (!menu)
        return FALSE;
    // This test must precede the position lookup: -1 means no default item, not a bad position.
    if (uItem == static_cast<UINT>(-1)) {
        menu->setDefaultAction(nullptr);
        return TRUE;
    }
    QAction* chosen = nullptr;
    if (fByPos) {
        chosen = ActionAt(hMenu, static_cast<int>(uItem));
    } else {
        // Looks only at this menu's own items, not inside popups; of several with the same id, the
        // last wins.
        for (QAction* action : menu->actions())
            if (!action->isSeparator() && qt::CommandOf(action) == uItem)
                chosen = action;
    }
    if (!chosen || chosen->isSeparator())
        return FALSE;
    menu->setDefaultAction(chosen);
    return TRUE;
}

namespace {

// Whether the user did anything with a popup: a key, or a button pressed on it or
// (the popup holds the pointer) anywhere else. A release alone is none: the
// right-click that opened the popup may end on it.
class UserInputWatch : public QObject {
public:
    bool touched = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            touched = true;
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

BOOL TrackPopupMenu(HMENU hMenu, UINT /*uFlags*/, int x, int y, int /*nReserved*/, HWND hWnd,
                    const RECT* /*prcRect*/) {
    QPointer<QMenu> menu = qt::MenuOf(hMenu);
    if (!menu || !IsWindow(hWnd))
        return FALSE;
    // exec() runs a nested event loop: posted messages and timers go on meanwhile. A
    // popup that closes before the user touched it was closed by the window system:
    // Qt hands a window's loss of focus on after a moment and then closes the open
    // popups, so a right-click on the tray icon just after the form was hidden would
    // see its menu flash and go. It is opened again, once.
    QAction* chosen = nullptr;
    for (int shown = 0; shown < 2 && menu; ++shown) {
        UserInputWatch watch;
        menu->installEventFilter(&watch);
        chosen = menu->exec(QPoint(x, y));
        if (menu)
            menu->removeEventFilter(&watch);
        if (chosen || watch.touched)
            break;
    }
    qt::PostCommand(hWnd, chosen);
    return TRUE;
}

namespace {

UINT EnableIn(QMenu* menu, UINT uIDEnableItem, bool enable) {
    UINT former = static_cast<UINT>(-1);
    for (QAction* action : menu->actions()) {
        if (QMenu* popup = action->menu()) {
            const UINT inPopup = EnableIn(popup, uIDEnableItem, enable);
            if (former == static_cast<UINT>(-1))
                former = inPopup;
        } else if (!action->isSeparator() && qt::CommandOf(action) == uIDEnableItem) {
            if (former == static_cast<UINT>(-1))
                former = action->isEnabled() ? MF_ENABLED : MF_GRAYED;
            action->setEnabled(enable);
        }
    }
    return former;
}

} // namespace

UINT EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable) {
    QMenu* menu = qt::MenuOf(hMenu);
    if (!menu)
        return static_cast<UINT>(-1);
    return EnableIn(menu, uIDEnableItem, (uEnable & MF_GRAYED) == 0);
}

UINT GetMenuItemID(HMENU hMenu, int nPos) {
    const QAction* action = ActionAt(hMenu, nPos);
    if (!action || action->menu())
        return static_cast<UINT>(-1);
    return action->isSeparator() ? 0 : qt::CommandOf(action);
}

BOOL DestroyMenu(HMENU hMenu) {
    QMenu* menu = qt::MenuOf(hMenu);
    if (!menu)
        return FALSE;
    delete menu; // its popups are its children
    auto& menus = Menus();
    // Deleting a bar with handle 1 and popups 2 and 3 nulls all three pointers, so one sweep
    // removes all three entries.
    for (auto it = menus.begin(); it != menus.end();)
        it = it->second.isNull() ? menus.erase(it) : std::next(it);
    return TRUE;
}

} // namespace afx

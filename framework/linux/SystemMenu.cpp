// X11 and Wayland window managers draw their own window menu, which a program
// cannot extend. The nearest thing a user of these desktops expects is a context
// menu of the window: a right-click on its background opens the appended items,
// and a chosen item reaches the window as WM_SYSCOMMAND, as on Windows.
#include "framework/SystemMenu.h"
#include "framework/Wnd.h"
#include "framework/linux/QtWindow.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <map>

namespace afx {

namespace {

constexpr char kCommandProperty[] = "afxSysCommand";

struct SystemMenu {
    HWND hWnd;
    QPointer<QMenu> menu;
};

// Live system menus by handle; handles are never reused.
std::map<HMENU, SystemMenu>& Menus() {
    static std::map<HMENU, SystemMenu> menus;
    return menus;
}

HMENU Find(HWND hWnd) {
    for (const auto& [hMenu, entry] : Menus())
        if (entry.hWnd == hWnd && entry.menu)
            return hMenu;
    return nullptr;
}

void Open(HWND hWnd, QMenu* menu, const QPoint& at) {
    if (menu->actions().isEmpty())
        return;
    QPointer<QAction> chosen = menu->exec(at);
    if (!chosen)
        return;
    const QVariant command = chosen->property(kCommandProperty);
    if (!command.isValid())
        return;
    const QPoint cursor = QCursor::pos();
    const auto position =
        static_cast<LPARAM>((static_cast<std::uint32_t>(cursor.y() & 0xFFFF) << 16) |
                            static_cast<std::uint32_t>(cursor.x() & 0xFFFF));
    SendMessage(hWnd, WM_SYSCOMMAND, command.toUInt(), position);
}

HMENU Create(HWND hWnd, QWidget* window) {
    static std::uintptr_t lastHandle = 0x5E000000;
    const HMENU hMenu = reinterpret_cast<HMENU>(++lastHandle);
    auto* menu = new QMenu(window); // ends with its window
    Menus()[hMenu] = SystemMenu{hWnd, menu};
    QObject::connect(menu, &QObject::destroyed, [hMenu] { Menus().erase(hMenu); });
    window->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(
        window, &QWidget::customContextMenuRequested, menu,
        [hWnd, window, menu](const QPoint& pos) { Open(hWnd, menu, window->mapToGlobal(pos)); });
    return hMenu;
}

} // namespace

HMENU GetSystemMenu(HWND hWnd, BOOL bRevert) {
    QWidget* window = qt::WidgetOf(hWnd);
    if (!window || !window->isWindow() || !(window->windowFlags() & Qt::WindowSystemMenuHint))
        return nullptr;
    HMENU hMenu = Find(hWnd);
    if (hMenu && bRevert) {
        // Back to the window's own menu, which holds nothing of the program's.
        Menus()[hMenu].menu->clear();
        return nullptr;
    }
    return hMenu ? hMenu : Create(hWnd, window);
}

BOOL AppendMenu(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCTSTR lpszNewItem) {
    const auto it = Menus().find(hMenu);
    if (it == Menus().end() || !it->second.menu)
        return FALSE;
    QMenu* menu = it->second.menu;
    if (uFlags == MF_SEPARATOR) {
        menu->addSeparator();
        return TRUE;
    }
    if (uFlags != MF_STRING)
        return FALSE;
    QAction* action = menu->addAction(QString::fromUtf8(lpszNewItem ? lpszNewItem : ""));
    action->setProperty(kCommandProperty, static_cast<UINT>(uIDNewItem));
    return TRUE;
}

} // namespace afx

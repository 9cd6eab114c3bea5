#include "framework/Shell.h"
#include "framework/Menu.h"
#include "framework/Wnd.h"
#include "framework/linux/QtIcon.h"
#include "framework/linux/QtMenu.h"
#include "framework/linux/QtShell.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QElapsedTimer>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>

#include <cstring>
#include <map>
#include <utility>

namespace afx {

namespace {

using IconKey = std::pair<HWND, UINT>; // the owner window and the icon id

struct TrayEntry {
    QSystemTrayIcon* icon;
    UINT callbackMessage;       // 0: the owner asked for no notifications
    HMENU hostMenu;             // the menu a StatusNotifierItem host draws itself, or null
    QElapsedTimer lastActivate; // since the last "Activate" that counted
};

std::map<IconKey, TrayEntry>& Entries() {
    static std::map<IconKey, TrayEntry> entries;
    return entries;
}

// Whether Qt puts tray icons on a StatusNotifierItem host over D-Bus rather than
// on an XEmbed tray; Qt decides once, when the first icon is made, and so do we.
bool UsesStatusNotifierHost() {
    static const bool uses = [] {
        const QString watcher = QStringLiteral("org.kde.StatusNotifierWatcher");
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected() || !bus.interface() ||
            !bus.interface()->isServiceRegistered(watcher).value())
            return false;
        QDBusInterface iface(watcher, QStringLiteral("/StatusNotifierWatcher"), watcher, bus);
        return iface.property("IsStatusNotifierHostRegistered").toBool();
    }();
    return uses;
}

QString TipOf(const NOTIFYICONDATA& data) {
    const auto length = static_cast<qsizetype>(strnlen(data.szTip, sizeof data.szTip));
    return QString::fromUtf8(data.szTip, length);
}

void Notify(const IconKey& key, QSystemTrayIcon::ActivationReason reason) {
    const auto it = Entries().find(key);
    if (it == Entries().end() || !it->second.callbackMessage)
        return;
    UINT mouseMessage = 0;
    switch (reason) {
    case QSystemTrayIcon::Context:
        // A host that draws the menu itself already shows it: one menu only.
        if (it->second.hostMenu)
            return;
        mouseMessage = WM_RBUTTONUP;
        break;
    case QSystemTrayIcon::DoubleClick:
        mouseMessage = WM_LBUTTONDBLCLK;
        break;
    case QSystemTrayIcon::Trigger: {
        // A StatusNotifierItem host has no double-click: its left click, "Activate",
        // is how its users open a program, so it stands for the double-click. A
        // user who double-clicks out of habit sends two: the second, within the
        // double-click time, would take back what the first did.
        if (!UsesStatusNotifierHost()) {
            mouseMessage = WM_LBUTTONUP;
            break;
        }
        QElapsedTimer& last = it->second.lastActivate;
        if (last.isValid() && last.elapsed() < QApplication::doubleClickInterval())
            return;
        last.start();
        mouseMessage = WM_LBUTTONDBLCLK;
        break;
    }
    case QSystemTrayIcon::MiddleClick:
        mouseMessage = WM_MBUTTONUP;
        break;
    default:
        return;
    }
    // Posted, as the shell's notifications are: the owner handles it (and may run
    // a popup menu's loop) after the tray's own mouse handling has returned.
    PostMessage(key.first, it->second.callbackMessage, key.second,
                static_cast<LPARAM>(mouseMessage));
}

// The icon's menu (the menu resource with the icon's id) for a host that draws
// menus itself: popup 0 with item 0 as default, commands sent to the owner.
HMENU GiveHostMenu(QSystemTrayIcon* icon, const IconKey& key) {
    const HMENU hMenu = LoadMenu(key.second);
    const HMENU hPopup = GetSubMenu(hMenu, 0);
    QMenu* popup = qt::MenuOf(hPopup);
    if (!popup) {
        DestroyMenu(hMenu);
        return nullptr;
    }
    SetMenuDefaultItem(hPopup, 0, 1);
    QObject::connect(popup, &QMenu::triggered, icon,
                     [hWnd = key.first](QAction* action) { qt::PostCommand(hWnd, action); });
    icon->setContextMenu(popup);
    return hMenu;
}

// The platform's shell draws a change from a process of its own, so it shows
// also while the caller then blocks (the check cycle's animation sleeps between
// frames). Qt draws the XEmbed icon in this process, on the next turn of the
// event loop: draw it now instead.
void PaintDockedIcons() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->objectName() == QStringLiteral("QSystemTrayIconSys"))
            widget->repaint();
}

void Apply(TrayEntry& entry, const NOTIFYICONDATA& data) {
    if (data.uFlags & NIF_MESSAGE)
        entry.callbackMessage = data.uCallbackMessage;
    if (data.uFlags & NIF_ICON) {
        entry.icon->setIcon(qt::IconOf(data.hIcon));
        PaintDockedIcons();
    }
    if (data.uFlags & NIF_TIP)
        entry.icon->setToolTip(TipOf(data));
}

BOOL Add(const NOTIFYICONDATA& data) {
    const IconKey key{data.hWnd, data.uID};
    if (Entries().count(key) || !IsWindow(data.hWnd) ||
        !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return FALSE;
    auto* icon = new QSystemTrayIcon;
    TrayEntry& entry = Entries()[key] = TrayEntry{icon, 0, nullptr, {}};
    Apply(entry, data);
    if (UsesStatusNotifierHost())
        entry.hostMenu = GiveHostMenu(icon, key);
    QObject::connect(icon, &QSystemTrayIcon::activated, icon,
                     [key](QSystemTrayIcon::ActivationReason reason) { Notify(key, reason); });
    // Shown also while no tray host runs: Qt docks it when one appears.
    icon->show();
    return TRUE;
}

BOOL Modify(const NOTIFYICONDATA& data) {
    const auto it = Entries().find({data.hWnd, data.uID});
    if (it == Entries().end())
        return FALSE;
    Apply(it->second, data);
    return TRUE;
}

BOOL Delete(const NOTIFYICONDATA& data) {
    const auto it = Entries().find({data.hWnd, data.uID});
    if (it == Entries().end())
        return FALSE;
    const TrayEntry entry = it->second;
    Entries().erase(it);
    entry.icon->hide();
    delete entry.icon;
    if (entry.hostMenu)
        DestroyMenu(entry.hostMenu);
    return TRUE;
}

} // namespace

namespace qt {

QSystemTrayIcon* TrayIconOf(HWND hWnd, UINT uID) {
    const auto it = Entries().find({hWnd, uID});
    return it == Entries().end() ? nullptr : it->second.icon;
}

} // namespace qt

HMENU GetNotifyIconHostMenu(HWND hWnd, UINT uID) {
    const auto it = Entries().find({hWnd, uID});
    return it == Entries().end() ? nullptr : it->second.hostMenu;
}

BOOL Shell_NotifyIcon(DWORD dwMessage, NOTIFYICONDATA* lpData) {
    if (!lpData)
        return FALSE;
    switch (dwMessage) {
    case NIM_ADD:
        return Add(*lpData);
    case NIM_MODIFY:
        return Modify(*lpData);
    case NIM_DELETE:
        return Delete(*lpData);
    default:
        return FALSE;
    }
}

} // namespace afx

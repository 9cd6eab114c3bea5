// GLib's headers before Qt's: they use the word `signals`, which Qt defines.
#include <gio/gio.h>

#include "framework/Network.h"
#include "framework/Wnd.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

#include <cstring>
#include <map>

// GLib's network monitor: on a plain system its netlink implementation, which holds
// the kernel's routing table from a netlink socket (the routes as they change, no
// polling); where NetworkManager runs, NetworkManager's own state. Qt's
// QNetworkInformation is no choice: on Qt 6.4 it never reported a route coming or
// going, where this monitor reports both at once.
//
// The monitor's socket and its signal are served by GLib's default main context.
// That is the window's thread's event loop only when Qt's event dispatcher is GLib's
// (Qt's default on Linux, QT_NO_GLIB unset): with another dispatcher no change
// would ever arrive, so WatchNetwork says it cannot tell.

namespace afx {

namespace {

// Only the fallback when GIO has nothing better: it knows no routes at all.
constexpr const char* kBlindMonitor = "GNetworkMonitorBase";

GNetworkMonitor* Monitor() {
    GNetworkMonitor* monitor = g_network_monitor_get_default(); // GLib's, never freed
    if (std::strcmp(G_OBJECT_TYPE_NAME(monitor), kBlindMonitor) == 0)
        return nullptr;
    return monitor;
}

NetworkState StateOf(GNetworkMonitor* monitor) {
    if (!monitor)
        return NetworkState::Unknown;
    // LOCAL: no default route. LIMITED and PORTAL have one, whatever lies beyond:
    // a server on the local network may still answer.
    if (!g_network_monitor_get_network_available(monitor) ||
        g_network_monitor_get_connectivity(monitor) == G_NETWORK_CONNECTIVITY_LOCAL)
        return NetworkState::Offline;
    return NetworkState::Online;
}

bool ServedByGlib() {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    return dispatcher && dispatcher->inherits("QEventDispatcherGlib");
}

struct Watchers {
    std::map<HWND, UINT> messages;
    NetworkState told = NetworkState::Unknown;
    bool connected = false;
};

Watchers& TheWatchers() {
    static Watchers watchers;
    return watchers;
}

void OnNetworkChanged(GNetworkMonitor* monitor, gboolean /*available*/, gpointer /*data*/) {
    Watchers& watchers = TheWatchers();
    const NetworkState now = StateOf(monitor);
    // GLib tells of every route; the windows hear only of a change of state.
    if (now == watchers.told)
        return;
    watchers.told = now;
    for (auto it = watchers.messages.begin(); it != watchers.messages.end();) {
        if (PostMessage(it->first, it->second, static_cast<WPARAM>(now), 0))
            ++it;
        else
            it = watchers.messages.erase(it); // a window that is gone
    }
}

} // namespace

NetworkState GetNetworkState() {
    return StateOf(Monitor());
}

BOOL WatchNetwork(HWND hWnd, UINT message) {
    const QCoreApplication* app = QCoreApplication::instance();
    if (!IsWindow(hWnd) || !app || QThread::currentThread() != app->thread() || !ServedByGlib())
        return FALSE;
    GNetworkMonitor* monitor = Monitor();
    if (!monitor)
        return FALSE;
    Watchers& watchers = TheWatchers();
    if (!watchers.connected) {
        watchers.told = StateOf(monitor);
        g_signal_connect(monitor, "network-changed", G_CALLBACK(OnNetworkChanged), nullptr);
        watchers.connected = true;
    }
    watchers.messages[hWnd] = message;
    return TRUE;
}

} // namespace afx

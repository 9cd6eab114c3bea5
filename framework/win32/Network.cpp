#include "framework/Network.h"

#include "framework/win32/Win32.h"

// The socket headers first: the IP helper's route and interface types need them.
#include <winsock2.h>
#include <ws2ipdef.h>

#include <iphlpapi.h>
#include <netioapi.h>

#include <map>
#include <mutex>

// The IP helper's routing table: Online while a default route leads out through an
// interface that is up, as GLib's monitor decides on Linux. Changes come from the
// IP helper's own notifications (route and interface changes, called on a thread of
// the system's pool); no polling. The Network List Manager would say the same with
// COM around it, and neither it nor these notifications ever report a change on
// Wine 8, which reads the host's routes on each look but reports nothing: there
// WatchNetwork says it cannot tell.

namespace afx {

namespace {

bool IsUp(const ::NET_LUID& luid) {
    ::MIB_IF_ROW2 row{};
    row.InterfaceLuid = luid;
    return ::GetIfEntry2(&row) == NO_ERROR && row.OperStatus == ::IfOperStatusUp;
}

NetworkState ReadState() {
    ::PMIB_IPFORWARD_TABLE2 table = nullptr;
    if (::GetIpForwardTable2(AF_UNSPEC, &table) != NO_ERROR)
        return NetworkState::Unknown;
    NetworkState state = NetworkState::Offline;
    for (ULONG i = 0; i < table->NumEntries && state == NetworkState::Offline; ++i) {
        const ::MIB_IPFORWARD_ROW2& route = table->Table[i];
        if (route.DestinationPrefix.PrefixLength == 0 &&
            route.InterfaceLuid.Info.IfType != IF_TYPE_SOFTWARE_LOOPBACK &&
            IsUp(route.InterfaceLuid))
            state = NetworkState::Online;
    }
    ::FreeMibTable(table);
    return state;
}

bool OnWine() {
    const ::HMODULE ntdll = ::GetModuleHandleA("ntdll.dll");
    return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
}

struct Watchers {
    std::mutex lock;
    std::map<HWND, UINT> messages;
    NetworkState told = NetworkState::Unknown;
};

Watchers& TheWatchers() {
    static Watchers* watchers = new Watchers; // the system's threads may call in at exit
    return *watchers;
}

void Recheck() {
    Watchers& watchers = TheWatchers();
    const std::lock_guard<std::mutex> guard(watchers.lock);
    const NetworkState now = ReadState();
    // Each route is told of; the windows hear only of a change of state.
    if (now == watchers.told)
        return;
    watchers.told = now;
    for (auto it = watchers.messages.begin(); it != watchers.messages.end();) {
        if (::PostMessageA(it->first, it->second, static_cast<WPARAM>(now), 0))
            ++it;
        else
            it = watchers.messages.erase(it); // a window that is gone
    }
}

void WINAPI OnRouteChange(void* /*context*/, ::PMIB_IPFORWARD_ROW2 /*row*/,
                          ::MIB_NOTIFICATION_TYPE /*type*/) {
    Recheck();
}

void WINAPI OnInterfaceChange(void* /*context*/, ::PMIB_IPINTERFACE_ROW /*row*/,
                              ::MIB_NOTIFICATION_TYPE /*type*/) {
    Recheck();
}

// Kept for the program's life; the handles are never cancelled. Outside the
// watchers' lock: a cancel waits for callbacks that may wait for that lock.
bool Registered() {
    static const bool registered = [] {
        ::HANDLE routes = nullptr;
        ::HANDLE interfaces = nullptr;
        if (::NotifyRouteChange2(AF_UNSPEC, &OnRouteChange, nullptr, FALSE, &routes) != NO_ERROR)
            return false;
        if (::NotifyIpInterfaceChange(AF_UNSPEC, &OnInterfaceChange, nullptr, FALSE, &interfaces) !=
            NO_ERROR) {
            ::CancelMibChangeNotify2(routes);
            return false;
        }
        return true;
    }();
    return registered;
}

} // namespace

NetworkState GetNetworkState() {
    return ReadState();
}

BOOL WatchNetwork(HWND hWnd, UINT message) {
    if (!::IsWindow(hWnd) || OnWine() || !Registered())
        return FALSE;
    Watchers& watchers = TheWatchers();
    const std::lock_guard<std::mutex> guard(watchers.lock);
    if (watchers.messages.empty())
        watchers.told = ReadState();
    watchers.messages[hWnd] = message;
    return TRUE;
}

} // namespace afx

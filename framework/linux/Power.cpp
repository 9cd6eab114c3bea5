#include "framework/Power.h"
#include "framework/Wnd.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <set>

// logind tells of sleep and waking by the signal PrepareForSleep(bool) on the system
// bus: true before the machine sleeps, false once it is awake again. Qt's D-Bus
// delivers it on the thread of the receiving object, the window's; each watched
// window gets it posted, as Windows broadcasts WM_POWERBROADCAST.

namespace afx {

namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSignal = QStringLiteral("PrepareForSleep");

class SleepWatcher : public QObject {
    Q_OBJECT

public:
    bool Watch(HWND hWnd) {
        if (!m_connected) {
            QDBusConnection bus = QDBusConnection::systemBus();
            if (!bus.isConnected())
                return false;
            // Bound to the service's name: the bus then hands over only what its
            // owner sends, and nobody else on the bus can put the program to sleep.
            m_connected = bus.connect(kService, kPath, kInterface, kSignal, this,
                                      SLOT(PrepareForSleep(bool)));
            if (!m_connected)
                return false;
        }
        m_windows.insert(hWnd);
        return true;
    }

private Q_SLOTS:
    void PrepareForSleep(bool sleeping) {
        const WPARAM event = sleeping ? PBT_APMSUSPEND : PBT_APMRESUMEAUTOMATIC;
        for (auto it = m_windows.begin(); it != m_windows.end();) {
            if (PostMessage(*it, WM_POWERBROADCAST, event, 0))
                ++it;
            else
                it = m_windows.erase(it); // a window that is gone
        }
    }

private:
    bool m_connected = false;
    std::set<HWND> m_windows;
};

SleepWatcher& TheWatcher() {
    static SleepWatcher* watcher = new SleepWatcher; // lives as long as the bus connection
    return *watcher;
}

} // namespace

BOOL WatchPowerEvents(HWND hWnd) {
    if (!IsWindow(hWnd))
        return FALSE;
    return TheWatcher().Watch(hWnd) ? TRUE : FALSE;
}

} // namespace afx

#include "Power.moc"

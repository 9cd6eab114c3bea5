/*
 * Reports whether a system tray can be used, answering FALSE without a GUI application object.
 */
#include "framework/TrayHost.h"

#include <QGuiApplication>
#include <QSystemTrayIcon>

namespace afx {

BOOL IsTrayHostPresent() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return FALSE;
    return QSystemTrayIcon::isSystemTrayAvailable() ? TRUE : FALSE;
}

} // namespace afx

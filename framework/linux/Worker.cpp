#include "framework/Worker.h"
#include "framework/Wnd.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace afx {

BOOL PostMessageFromAnyThread(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The window table belongs to the window's thread: the post is made there, queued
    // on the application object, which lives on that thread.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return FALSE;
    return QMetaObject::invokeMethod(
               app, [=] { afx::PostMessage(hWnd, message, wParam, lParam); }, Qt::QueuedConnection)
               ? TRUE
               : FALSE;
}

} // namespace afx

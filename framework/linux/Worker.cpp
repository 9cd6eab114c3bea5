#include "framework/Worker.h"
#include "framework/Wnd.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>

#include <mutex>

namespace afx {

namespace {

// The window table belongs to the window's thread: a worker's post is queued on this
// object, which lives there. It goes with the application object, and a worker that
// ends while the program ends finds it gone rather than half destroyed.
class Receiver : public QObject {
public:
    using QObject::QObject;
    ~Receiver() override;
};

std::mutex g_mutex;
Receiver* g_receiver = nullptr; // guarded by g_mutex

Receiver::~Receiver() {
    const std::lock_guard lock(g_mutex);
    g_receiver = nullptr;
}

} // namespace

namespace detail {

void PrepareWorkerPosting() {
    QCoreApplication* app = QCoreApplication::instance();
    const std::lock_guard lock(g_mutex);
    if (!g_receiver && app)
        g_receiver = new Receiver(app);
}

} // namespace detail

BOOL PostMessageFromAnyThread(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const std::lock_guard lock(g_mutex);
    if (!g_receiver)
        return FALSE;
    return QMetaObject::invokeMethod(
               g_receiver, [=] { afx::PostMessage(hWnd, message, wParam, lParam); },
               Qt::QueuedConnection)
               ? TRUE
               : FALSE;
}

} // namespace afx

/*
 * Gives Qt widgets Win32-style window handles and messages. One table maps each handle to its CWnd
 * and widget, and the calls that take a handle look it up there, so a stale handle fails softly.
 * Sent messages run the window's Dispatch at once; posted ones pass through Qt's event queue and
 * are looked up again on delivery. CreateEx enters a window in the table, and DestroyWindow
 * announces the end, removes the entry and then deletes the widget.
 */
#include "framework/Wnd.h"
#include "framework/linux/QtWindow.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <map>

namespace afx {

namespace {

struct WindowRecord {
    CWnd* wnd;
    // Becomes null if Qt deletes the widget first; the handle then still finds its CWnd, but
    // WidgetOf returns null.
    QPointer<QWidget> widget;
};

std::map<HWND, WindowRecord>& Windows() {
    static std::map<HWND, WindowRecord> windows;
    return windows;
}

WindowRecord* Find(HWND hWnd) {
    auto& windows = Windows();
    const auto it = windows.find(hWnd);
    return it == windows.end() ? nullptr : &it->second;
}

// A message posted to a window, delivered by the event loop.
class PostedMessage : public QEvent {
public:
    static QEvent::Type Kind() {
        static const auto kind = static_cast<QEvent::Type>(QEvent::registerEventType());
        return kind;
    }
    PostedMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
        : QEvent(Kind()), m_hWnd(hWnd), m_message(message), m_wParam(wParam), m_lParam(lParam) {}
    // Looks the handle up only now, so a message whose window ended while it waited is dropped.
    void Deliver() const {
        if (WindowRecord* record = Find(m_hWnd))
            record->wnd->Dispatch(m_message, m_wParam, m_lParam);
    }

private:
    HWND m_hWnd;
    UINT m_message;
    WPARAM m_wParam;
    LPARAM m_lParam;
};

// One receiver serves all windows, so messages posted from one thread at equal priority keep their
// order even between windows.
class Postbox : public QObject {
public:
    bool event(QEvent* event) override {
        if (event->type() != PostedMessage::Kind())
            return QObject::event(event);
        static_cast<PostedMessage*>(event)->Deliver();
        return true;
    }
};

Postbox* ThePostbox() {
    static Postbox* postbox = new Postbox; // lives as long as the process
    return postbox;
}

} // namespace

namespace qt {

HWND Attach(CWnd* wnd, QWidget* widget) {
    // Counts up from 1 and never reuses a number: null is no window, and a late message can't
    // reach a newer one.
    static std::uintptr_t lastHandle = 0;
    const HWND hWnd = reinterpret_cast<HWND>(++lastHandle);
    Windows()[hWnd] = WindowRecord{wnd, widget};
    wnd->m_hWnd = hWnd;
    return hWnd;
}

void Detach(CWnd* wnd) {
    Windows().erase(wnd->m_hWnd);
    wnd->m_hWnd = nullptr;
}

QWidget* WidgetOf(HWND hWnd) {
    const WindowRecord* record = Find(hWnd);
    return record ? record->widget.data() : nullptr;
}

} // namespace qt

// Derived parts are already gone here, so virtual calls reach CWnd's own versions. A class that
// handles WM_DESTROY itself must call DestroyWindow earlier.
CWnd::~CWnd() {
    if (m_hWnd)
        DestroyWindow();
}

CWnd* CWnd::FromHandle(HWND hWnd) {
    const WindowRecord* record = Find(hWnd);
    return record ? record->wnd : nullptr;
}

// The new window stays hidden until ShowWindow. It has no parent, so DestroyWindow has to delete
// it.
BOOL CWnd::CreateEx(LPCTSTR caption) {
    if (m_hWnd)
        return FALSE;
    auto* widget = new QWidget;
    widget->setWindowTitle(QString::fromUtf8(caption ? caption : ""));
    qt::Attach(this, widget);
    return TRUE;
}

BOOL CWnd::DestroyWindow() {
    if (!m_hWnd)
        return FALSE;
    // Guarded because the WM_DESTROY handler may delete the widget; the later delete then gets
    // null and does nothing.
    QPointer<QWidget> widget = qt::WidgetOf(m_hWnd);
    // Sent while the handle is still in the table, so the handler can use the window. Detaching
    // before the delete keeps messages from reaching it during the widget's destruction.
    Dispatch(WM_DESTROY, 0, 0);
    qt::Detach(this);
    delete widget.data();
    return TRUE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM /*lParam*/) {
    if (message != WM_SYSCOMMAND)
        return 0;
    // The low four bits of a system command are reserved for the system: 0xF063 & 0xFFF0 gives
    // 0xF060, SC_CLOSE.
    switch (static_cast<UINT>(wParam) & 0xFFF0u) {
    case SC_CLOSE:
        return SendMessage(WM_CLOSE);
    case SC_MINIMIZE:
        ShowWindow(SW_MINIMIZE);
        return 0;
    case SC_RESTORE:
        ShowWindow(SW_RESTORE);
        return 0;
    default:
        return 0;
    }
}

BOOL CWnd::ShowWindow(int nCmdShow) {
    QWidget* widget = qt::WidgetOf(m_hWnd);
    if (!widget)
        return FALSE;
    // Read before the switch changes it, because the result is the previous visibility, not
    // success.
    const BOOL wasVisible = widget->isVisible() ? TRUE : FALSE;
    switch (nCmdShow) {
    case SW_HIDE:
        widget->hide();
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        widget->showMinimized();
        break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
        widget->showNormal();
        widget->raise();
        widget->activateWindow();
        break;
    default: // SW_SHOW: a minimized window stays minimized
        widget->show();
        if (!widget->isMinimized()) {
            widget->raise();
            widget->activateWindow();
        }
        break;
    }
    return wasVisible;
}

BOOL CWnd::IsWindowVisible() const {
    const QWidget* widget = qt::WidgetOf(m_hWnd);
    return widget && widget->isVisible() ? TRUE : FALSE;
}

BOOL CWnd::IsIconic() const {
    const QWidget* widget = qt::WidgetOf(m_hWnd);
    return widget && widget->isMinimized() ? TRUE : FALSE;
}

LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* wnd = CWnd::FromHandle(hWnd);
    // A result of 0 can mean a handler's answer or a window that is gone.
    return wnd ? wnd->Dispatch(message, wParam, lParam) : 0;
}

BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!Find(hWnd))
        return FALSE;
    // Qt's queue owns the event and deletes it after delivery. TRUE means queued, not handled.
    QCoreApplication::postEvent(ThePostbox(), new PostedMessage(hWnd, message, wParam, lParam));
    return TRUE;
}

BOOL IsWindow(HWND hWnd) {
    return Find(hWnd) ? TRUE : FALSE;
}

BOOL SetForegroundWindow(HWND hWnd) {
    QWidget* widget = qt::WidgetOf(hWnd);
    if (!widget)
        return FALSE;
    widget->raise();
    widget->activateWindow();
    return TRUE;
}

BOOL GetCursorPos(POINT* point) {
    if (!point)
        return FALSE;
    const QPoint at = QCursor::pos();
    point->x = at.x();
    point->y = at.y();
    return TRUE;
}

} // namespace afx

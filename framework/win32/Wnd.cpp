/*
 * Ties CWnd objects to real windows by subclassing, with one map from window handle to object as
 * the shared state. CreateEx makes the window and Attach puts AfxWndProc in front of its
 * procedure; AfxWndProc then finds the object for a message and passes it to Dispatch.
 * DefWindowProc goes the other way, to the procedure that was there before. WM_NCDESTROY ends the
 * link, clearing the map entry and m_hWnd together.
 */
#include "framework/Wnd.h"
#include "framework/win32/Win32Window.h"

#include <map>

namespace afx {

namespace {

constexpr const char* kWindowClass = "MobrikWnd";

struct Attachment {
    CWnd* wnd;
    WNDPROC super;
};

std::map<::HWND, Attachment>& Attached() {
    static std::map<::HWND, Attachment> attached;
    return attached;
}

LRESULT CALLBACK AfxWndProc(::HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& attached = Attached();
    const auto it = attached.find(hWnd);
    if (it == attached.end())
        return ::DefWindowProcA(hWnd, message, wParam, lParam);
    // A copy, because a handler run by Dispatch may destroy the window, and that erases the map
    // entry while this call is still using it.
    const Attachment attachment = it->second;
    const LRESULT result = attachment.wnd->Dispatch(message, wParam, lParam);
    // The last message a window gets. Detaching waits until Dispatch has returned, since
    // DefWindowProc still needs m_hWnd and the map entry to find the previous procedure.
    if (message == WM_NCDESTROY) {
        ::RemovePropA(hWnd, win32::kHiddenStartProperty);
        attached.erase(hWnd);
        attachment.wnd->m_hWnd = nullptr;
    }
    return result;
}

} // namespace

namespace win32 {

void Attach(CWnd* wnd, ::HWND hWnd) {
    const auto super = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    // Attach a window only once: a second call would record AfxWndProc as its own predecessor, and
    // default handling would come back here without end.
    Attached()[hWnd] = Attachment{wnd, super};
    wnd->m_hWnd = hWnd;
}

HINSTANCE ModuleInstance() {
    return ::GetModuleHandleA(nullptr);
}

} // namespace win32

CWnd::~CWnd() {
    if (m_hWnd)
        DestroyWindow();
}

CWnd* CWnd::FromHandle(HWND hWnd) {
    const auto& attached = Attached();
    const auto it = attached.find(hWnd);
    return it == attached.end() ? nullptr : it->second.wnd;
}

BOOL CWnd::CreateEx(LPCTSTR caption) {
    if (m_hWnd)
        return FALSE;
    // Registered at the first call only; a failure is kept as 0, so later calls fail as well.
    static const ATOM windowClass = [] {
        WNDCLASSA wc{};
        wc.lpfnWndProc = ::DefWindowProcA;
        wc.hInstance = win32::ModuleInstance();
        wc.lpszClassName = kWindowClass;
        return ::RegisterClassA(&wc);
    }();
    if (!windowClass)
        return FALSE;
    ::HWND hWnd = ::CreateWindowExA(0, kWindowClass, caption ? caption : "", WS_OVERLAPPEDWINDOW,
                                    CW_USEDEFAULT, CW_USEDEFAULT, 200, 100, nullptr, nullptr,
                                    win32::ModuleInstance(), nullptr);
    if (!hWnd)
        return FALSE;
    // Messages sent during creation, WM_CREATE among them, have already gone to DefWindowProcA and
    // do not reach Dispatch.
    win32::Attach(this, hWnd);
    return TRUE;
}

BOOL CWnd::DestroyWindow() {
    if (!m_hWnd)
        return FALSE;
    const BOOL destroyed = ::DestroyWindow(m_hWnd);
    // WM_NCDESTROY has detached the object; a window of another thread has not.
    if (m_hWnd) {
        Attached().erase(m_hWnd);
        m_hWnd = nullptr;
    }
    return destroyed;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const auto& attached = Attached();
    const auto it = attached.find(m_hWnd);
    if (it != attached.end() && it->second.super)
        return ::CallWindowProcA(it->second.super, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::ShowWindow(int nCmdShow) {
    if (nCmdShow != SW_HIDE)
        ::RemovePropA(m_hWnd, win32::kHiddenStartProperty);
    return ::ShowWindow(m_hWnd, nCmdShow);
}

BOOL CWnd::IsWindowVisible() const {
    return ::IsWindowVisible(m_hWnd);
}

BOOL CWnd::IsIconic() const {
    return ::IsIconic(m_hWnd);
}

LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return ::SendMessageA(hWnd, message, wParam, lParam);
}

BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return ::PostMessageA(hWnd, message, wParam, lParam);
}

BOOL IsWindow(HWND hWnd) {
    return ::IsWindow(hWnd);
}

BOOL SetForegroundWindow(HWND hWnd) {
    return ::SetForegroundWindow(hWnd);
}

BOOL GetCursorPos(POINT* point) {
    static_assert(sizeof(POINT) == sizeof(::POINT));
    return ::GetCursorPos(reinterpret_cast<::POINT*>(point));
}

} // namespace afx

/*
 * Maps made-up handles to CWnd objects with their visible and minimized flags, and answers the
 * window calls from that map. SendMessage dispatches at once, while PostMessage queues in the
 * shared WndState until PumpPosted delivers. Windows enter the map through AttachWindow, which
 * CreateEx uses, and leave it in DestroyWindow or the destructor; from then on their handle finds
 * nothing.
 */
#include "tests/fakes/FakeWnd.h"

#include "tests/fakes/EventLog.h"

#include <map>
#include <string>

using namespace afx;

namespace fake {

namespace {

struct Window {
    CWnd* wnd;
    bool visible;
    bool iconic;
};

std::map<HWND, Window>& Windows() {
    static std::map<HWND, Window> windows;
    return windows;
}

Window* Find(HWND hWnd) {
    auto& windows = Windows();
    const auto it = windows.find(hWnd);
    return it == windows.end() ? nullptr : &it->second;
}

} // namespace

WndState& Wnd() {
    static WndState state;
    return state;
}

void ResetWnd() {
    Wnd() = WndState{};
    // Empties the event log as a whole, including what the other fakes recorded there.
    Events().clear();
}

const ResetWithAll kResetWnd(&ResetWnd);

void PumpPosted() {
    while (!Wnd().posted.empty()) {
        // Copied and removed before the dispatch, because a handler may post again and so move the
        // vector's elements. What it posts is delivered in this same run; messages to windows
        // already gone are dropped.
        const PostedMessage next = Wnd().posted.front();
        Wnd().posted.erase(Wnd().posted.begin());
        if (CWnd* wnd = CWnd::FromHandle(next.hWnd))
            wnd->Dispatch(next.message, next.wParam, next.lParam);
    }
}

HWND AttachWindow(CWnd* wnd, bool visible) {
    // Counts up from 0x1001 and never reuses a value, so a stale handle cannot reach a newer
    // window.
    static std::uintptr_t lastHandle = 0x1000;
    const HWND hWnd = reinterpret_cast<HWND>(++lastHandle);
    Windows()[hWnd] = Window{wnd, visible, false};
    wnd->m_hWnd = hWnd;
    return hWnd;
}

void SetVisible(HWND hWnd, bool visible) {
    if (Window* window = Find(hWnd))
        window->visible = visible;
}

} // namespace fake

namespace afx {

CWnd::~CWnd() {
    // Without this the map would keep a dangling pointer. WM_DESTROY is dispatched by
    // DestroyWindow only, not here.
    if (m_hWnd)
        fake::Windows().erase(m_hWnd);
}

CWnd* CWnd::FromHandle(HWND hWnd) {
    const fake::Window* window = fake::Find(hWnd);
    return window ? window->wnd : nullptr;
}

BOOL CWnd::CreateEx(LPCTSTR /*caption*/) {
    if (m_hWnd)
        return FALSE;
    fake::AttachWindow(this);
    return TRUE;
}

BOOL CWnd::DestroyWindow() {
    if (!m_hWnd)
        return FALSE;
    // Dispatched while the handle is still set and mapped, so the handler can still use the
    // window, for example to kill its timers, which are keyed by that handle.
    Dispatch(WM_DESTROY, 0, 0);
    fake::Windows().erase(m_hWnd);
    m_hWnd = nullptr;
    return TRUE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    fake::Record("DefWindowProc",
                 {static_cast<long long>(message), static_cast<long long>(wParam), lParam});
    return 0;
}

BOOL CWnd::ShowWindow(int nCmdShow) {
    fake::Window* window = fake::Find(m_hWnd);
    if (!window)
        return FALSE;
    fake::Record("ShowWindow", {nCmdShow});
    // The result is the earlier visibility, not success: showing a hidden window gives FALSE. A
    // minimized window counts as visible, since only SW_HIDE clears that flag.
    const BOOL wasVisible = window->visible ? TRUE : FALSE;
    window->visible = nCmdShow != SW_HIDE;
    if (nCmdShow == SW_MINIMIZE || nCmdShow == SW_SHOWMINIMIZED)
        window->iconic = true;
    if (nCmdShow == SW_RESTORE || nCmdShow == SW_SHOWNORMAL)
        window->iconic = false;
    return wasVisible;
}

BOOL CWnd::IsWindowVisible() const {
    const fake::Window* window = fake::Find(m_hWnd);
    return window && window->visible ? TRUE : FALSE;
}

BOOL CWnd::IsIconic() const {
    const fake::Window* window = fake::Find(m_hWnd);
    return window && window->iconic ? TRUE : FALSE;
}

LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Recorded even when the handle finds no window, unlike PostMessage, which records accepted
    // messages only.
    fake::Record("SendMessage",
                 {static_cast<long long>(message), static_cast<long long>(wParam), lParam});
    CWnd* wnd = CWnd::FromHandle(hWnd);
    return wnd ? wnd->Dispatch(message, wParam, lParam) : 0;
}

BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!fake::Find(hWnd))
        return FALSE;
    fake::Record("PostMessage",
                 {static_cast<long long>(message), static_cast<long long>(wParam), lParam});
    fake::Wnd().posted.push_back({hWnd, message, wParam, lParam});
    return TRUE;
}

BOOL IsWindow(HWND hWnd) {
    return fake::Find(hWnd) ? TRUE : FALSE;
}

BOOL SetForegroundWindow(HWND hWnd) {
    fake::Record("SetForegroundWindow");
    return fake::Find(hWnd) ? TRUE : FALSE;
}

BOOL GetCursorPos(POINT* point) {
    fake::Record("GetCursorPos");
    if (!point)
        return FALSE;
    *point = fake::Wnd().cursor;
    return TRUE;
}

} // namespace afx

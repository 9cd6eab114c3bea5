// The modal run of a dialog built in memory from its template, with every
// message of the dialog window routed through its object.
#include "framework/Dialog.h"
#include "framework/App.h"
#include "framework/Resource.h"

#include "framework/win32/Win32Dialog.h"
#include "framework/win32/Win32Window.h"

#include <commctrl.h>

namespace afx {

namespace {

// The dialog whose window is being created: its first message attaches it.
CDialog* creating = nullptr;

// The dialog manager's procedure. Each window's messages reach its object first
// (afx::win32::Attach); the object's default handling comes back here, and this
// procedure leaves everything to the dialog manager.
INT_PTR CALLBACK DialogProc(::HWND hWnd, UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/) {
    if (creating && !CWnd::FromHandle(hWnd)) {
        CDialog* dialog = creating;
        creating = nullptr;
        win32::Attach(dialog, hWnd);
    }
    return FALSE;
}

::HWND OwnerOf(const CDialog* dialog, CWnd* parent) {
    CWnd* owner = parent;
    if (!owner) {
        const CWinApp* app = AfxGetApp();
        owner = app ? app->m_pMainWnd : nullptr;
    }
    if (!owner || owner == dialog || !::IsWindow(owner->m_hWnd))
        return nullptr;
    return owner->m_hWnd;
}

// As the framework centres a dialog: over its owner when that is visible and not
// minimized, else on the work area of its monitor; kept within the work area.
void Centre(::HWND hWnd) {
    const ::HWND owner = ::GetWindow(hWnd, GW_OWNER);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!::GetMonitorInfoA(::MonitorFromWindow(owner ? owner : hWnd, MONITOR_DEFAULTTONEAREST),
                           &monitor))
        return;
    const ::RECT work = monitor.rcWork;
    ::RECT around = work;
    if (owner && ::IsWindowVisible(owner) && !::IsIconic(owner))
        ::GetWindowRect(owner, &around);
    ::RECT window{};
    ::GetWindowRect(hWnd, &window);
    const LONG width = window.right - window.left;
    const LONG height = window.bottom - window.top;
    LONG left = (around.left + around.right - width) / 2;
    LONG top = (around.top + around.bottom - height) / 2;
    left = std::max(work.left, std::min(left, work.right - width));
    top = std::max(work.top, std::min(top, work.bottom - height));
    ::SetWindowPos(hWnd, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

std::intptr_t CDialog::DoModal() {
    const DialogTemplate* dialogTemplate = FindDialogResource(m_nIDTemplate);
    if (m_hWnd || !dialogTemplate)
        return -1;
    // The common controls of version 6 (the manifest asks for them), the up-down
    // control among them, registered once, before the first dialog is created:
    // without them the up-down fails, and with it the creation.
    static const BOOL commonControls = [] {
        INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                      ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS | ICC_WIN95_CLASSES};
        return ::InitCommonControlsEx(&controls);
    }();
    (void)commonControls;
    const std::vector<std::uint32_t> binary = win32::BuildDialogTemplate(*dialogTemplate);
    creating = this;
    const INT_PTR result = ::DialogBoxIndirectParamA(
        win32::ModuleInstance(), reinterpret_cast<LPCDLGTEMPLATEA>(binary.data()),
        OwnerOf(this, m_pParentWnd), &DialogProc, 0);
    creating = nullptr;
    return result;
}

void CDialog::StartHidden() {
    m_bStartHidden = TRUE;
    if (m_hWnd)
        ::SetPropA(m_hWnd, win32::kHiddenStartProperty, reinterpret_cast<HANDLE>(1));
}

void CDialog::EndDialog(int nResult) {
    if (m_hWnd)
        ::EndDialog(m_hWnd, nResult);
}

LRESULT CDialog::HandleInitDialog() {
    if (m_bStartHidden)
        StartHidden();
    const DialogTemplate* dialogTemplate = FindDialogResource(m_nIDTemplate);
    if (dialogTemplate)
        for (const DialogControl& control : dialogTemplate->controls)
            if (control.kind == ControlClass::UpDown)
                ::SendDlgItemMessageA(m_hWnd, control.id, UDM_SETRANGE32,
                                      static_cast<WPARAM>(control.rangeLow),
                                      static_cast<LPARAM>(control.rangeHigh));
    ::RECT before{};
    ::GetWindowRect(m_hWnd, &before);
    const LRESULT result = OnInitDialog();
    ::RECT after{};
    if (m_hWnd && ::GetWindowRect(m_hWnd, &after) && after.left == before.left &&
        after.top == before.top)
        Centre(m_hWnd);
    return result;
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The dialog manager shows the window after its creation and once more when
    // the run's queue first goes idle; a hidden start lets neither through.
    if (message == WM_WINDOWPOSCHANGING && lParam &&
        ::GetPropA(m_hWnd, win32::kHiddenStartProperty)) {
        auto* position = reinterpret_cast<WINDOWPOS*>(lParam);
        if (position->flags & SWP_SHOWWINDOW)
            position->flags = (position->flags & ~static_cast<UINT>(SWP_SHOWWINDOW)) |
                              SWP_NOACTIVATE | SWP_NOZORDER;
    }
    const LRESULT result = CWnd::DefWindowProc(message, wParam, lParam);
    // Moved to a screen of another scale (or its scale changed): the dialog manager
    // has scaled the font and the controls; the window takes the size and place the
    // system proposes for the new scale, so that it stays under the pointer.
    if (message == WM_DPICHANGED && lParam) {
        const auto* proposed = reinterpret_cast<const ::RECT*>(lParam);
        ::SetWindowPos(m_hWnd, nullptr, proposed->left, proposed->top,
                       proposed->right - proposed->left, proposed->bottom - proposed->top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return result;
}

} // namespace afx

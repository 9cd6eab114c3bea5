// The Windows program: the GUI entry point around the application object's start-up.
#include "framework/Main.h"

#include "framework/win32/Win32.h"

#include <commctrl.h>

int WINAPI WinMain(HINSTANCE /*hInstance*/, HINSTANCE /*hPrevInstance*/, LPSTR lpCmdLine,
                   int /*nCmdShow*/) {
    // The common controls of version 6 (the manifest asks for them), the up-down
    // control among them, are registered before any dialog is created.
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS | ICC_WIN95_CLASSES;
    ::InitCommonControlsEx(&controls);
    return afx::AfxWinMain(lpCmdLine);
}

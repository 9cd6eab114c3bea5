// The Windows program: the GUI entry point around the application object's start-up.
// The common controls are registered by the first dialog (framework/win32/Dialog.cpp).
#include "framework/Main.h"

#include "framework/win32/Win32.h"

int WINAPI WinMain(HINSTANCE /*hInstance*/, HINSTANCE /*hPrevInstance*/, LPSTR lpCmdLine,
                   int /*nCmdShow*/) {
    return afx::AfxWinMain(lpCmdLine);
}

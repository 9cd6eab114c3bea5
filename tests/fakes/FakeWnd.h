// Recording fake of the window concern: windows without a window system.
#pragma once

#include "framework/Wnd.h"

#include <vector>

namespace fake {

struct PostedMessage {
    afx::HWND hWnd;
    afx::UINT message;
    afx::WPARAM wParam;
    afx::LPARAM lParam;
};

struct WndState {
    std::vector<PostedMessage> posted;
    afx::POINT cursor{120, 340};
};

WndState& Wnd();
// Forgets every window, message and event of earlier tests.
void ResetWnd();
// Delivers the posted messages in order, as an event loop would.
void PumpPosted();
// Gives wnd a handle, as a backend's window creation would.
afx::HWND AttachWindow(afx::CWnd* wnd, bool visible = false);
// Shows or hides a window without an event, as the backend's own modal run would.
void SetVisible(afx::HWND hWnd, bool visible);

} // namespace fake

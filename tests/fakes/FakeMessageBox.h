// Recording fake of the message box concern: boxes are recorded and answered at once.
#pragma once

#include "framework/MessageBox.h"
#include "framework/Wnd.h"

#include <functional>
#include <string>
#include <vector>

namespace fake {

struct ShownBox {
    afx::HWND owner; // null for AfxMessageBox
    std::string text;
    std::string caption; // empty for AfxMessageBox
    afx::UINT type;
};

struct MessageBoxState {
    std::vector<ShownBox> shown;
    // Runs while the box is "open", as the box's own message loop would run
    // timer ticks and tray notifications. Null: the box closes at once.
    std::function<void()> whileOpen;
};

MessageBoxState& MessageBoxes();

} // namespace fake

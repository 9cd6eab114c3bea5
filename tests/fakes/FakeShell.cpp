/*
 * Keeps the shell's side of the tray icon in one static ShellState. Shell_NotifyIcon copies the
 * caller's data, logs it, appends it to the calls and only then looks up the answer, so a refused
 * call is recorded like an accepted one. Last and Count read those calls back; answers must be set
 * before the code under test makes its call.
 */
#include "tests/fakes/FakeShell.h"

#include "tests/fakes/EventLog.h"
#include "tests/fakes/FakeIcon.h"

#include <cstring>

namespace fake {

ShellState& Shell() {
    static ShellState state;
    return state;
}

void ResetShell() {
    Shell() = ShellState{};
}

const ResetWithAll kResetShell(&ResetShell);

bool ShellState::Last(afx::DWORD message, afx::NOTIFYICONDATA* data) const {
    // Searched from the newest call backwards; without a match, data is left as the caller had it.
    for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
        if (it->message == message) {
            if (data)
                *data = it->data;
            return true;
        }
    }
    return false;
}

int ShellState::Count(afx::DWORD message) const {
    int count = 0;
    for (const auto& call : calls)
        count += call.message == message ? 1 : 0;
    return count;
}

std::string NotifyMessageName(afx::DWORD message) {
    switch (message) {
    case afx::NIM_ADD:
        return "NIM_ADD";
    case afx::NIM_MODIFY:
        return "NIM_MODIFY";
    case afx::NIM_DELETE:
        return "NIM_DELETE";
    default:
        return "NIM_" + std::to_string(message);
    }
}

} // namespace fake

namespace afx {

// Logged with the numbers message, flags and icon, read as
// "Shell_NotifyIcon(NIM_MODIFY, flags=2, icon=134)": the icon is the id of a handle
// from the fake LoadIcon, 0 for any other.
HMENU GetNotifyIconHostMenu(HWND /*hWnd*/, UINT /*uID*/) {
    return fake::Shell().hostMenu;
}

BOOL Shell_NotifyIcon(DWORD dwMessage, NOTIFYICONDATA* lpData) {
    NOTIFYICONDATA data{};
    // A null lpData leaves the copy zeroed: the call is still logged and kept before it is
    // answered FALSE.
    if (lpData)
        std::memcpy(&data, lpData, sizeof data);
    const UINT icon = fake::IconIdOf(data.hIcon);
    fake::Record("Shell_NotifyIcon",
                 {static_cast<long long>(dwMessage), static_cast<long long>(data.uFlags),
                  static_cast<long long>(icon)},
                 {}, false,
                 "Shell_NotifyIcon(" + fake::NotifyMessageName(dwMessage) + ", flags=" +
                     std::to_string(data.uFlags) + ", icon=" + std::to_string(icon) + ")");
    fake::Shell().calls.push_back({dwMessage, data});
    if (!lpData)
        return FALSE;
    // Looked up with find because operator[] would insert a zero, which is FALSE, for an unlisted
    // message and so refuse it.
    const auto it = fake::Shell().result.find(dwMessage);
    return it == fake::Shell().result.end() ? TRUE : it->second;
}

} // namespace afx

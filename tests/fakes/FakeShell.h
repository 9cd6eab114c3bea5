// Recording fake of the shell concern: every Shell_NotifyIcon call is kept, with
// the icon data as it was at the call, and answered as configured.
#pragma once

#include "framework/Shell.h"

#include <map>
#include <string>
#include <vector>

namespace fake {

struct NotifyCall {
    afx::DWORD message; // NIM_ADD, NIM_MODIFY, NIM_DELETE
    afx::NOTIFYICONDATA data;
};

struct ShellState {
    std::vector<NotifyCall> calls;
    // The answer per message; a message not listed is accepted.
    std::map<afx::DWORD, afx::BOOL> result;
    // What GetNotifyIconHostMenu answers: a host that draws the menu itself.
    afx::HMENU hostMenu = nullptr;

    // The data of the last call with this message; false when there was none.
    bool Last(afx::DWORD message, afx::NOTIFYICONDATA* data) const;
    int Count(afx::DWORD message) const;
};

ShellState& Shell();
void ResetShell();

// "NIM_ADD" ...; for the event log and for messages of failing tests.
std::string NotifyMessageName(afx::DWORD message);

} // namespace fake

#include "tests/fakes/FakeNotify.h"

#include "tests/fakes/EventLog.h"
#include "tests/fakes/FakeIcon.h"

using namespace afx;

namespace fake {

NotifyState& Notifications() {
    static NotifyState state;
    return state;
}

void ResetNotifications() {
    Notifications() = NotifyState{};
}

} // namespace fake

namespace afx {

// Recorded as "ShowNotification(Mobrik?, 2 new message(s) on pop.example.org)".
BOOL ShowNotification(HWND hWnd, UINT uID, HICON hIcon, LPCTSTR lpszTitle, LPCTSTR lpszText) {
    const std::string title = lpszTitle ? lpszTitle : "";
    const std::string text = lpszText ? lpszText : "";
    fake::Record("ShowNotification(" + title + ", " + text + ")");
    fake::Notifications().shown.push_back({hWnd, uID, fake::IconIdOf(hIcon), title, text});
    return fake::Notifications().result;
}

} // namespace afx

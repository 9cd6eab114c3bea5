/*
 * Records notifications in a shared state instead of showing them, and answers with the result the
 * test set. The icon handle is turned back into its id, so tests can compare plain numbers.
 */
#include "tests/fakes/FakeNotify.h"

#include "tests/fakes/EventLog.h"
#include "tests/fakes/FakeIcon.h"

#include <utility>

using namespace afx;

namespace fake {

NotifyState& Notifications() {
    static NotifyState state;
    return state;
}

void ResetNotifications() {
    Notifications() = NotifyState{};
}

const ResetWithAll kResetNotifications(&ResetNotifications);

} // namespace fake

namespace afx {

// Logged with the tray icon's id and the icon's, and read as
// "ShowNotification(Mobrik?, 2 new message(s) on pop.example.org)".
BOOL ShowNotification(HWND hWnd, UINT uID, HICON hIcon, LPCTSTR lpszTitle, LPCTSTR lpszText,
                      UINT uClickMessage, LPCTSTR lpszActionLabel) {
    const std::string title = lpszTitle ? lpszTitle : "";
    const std::string text = lpszText ? lpszText : "";
    const UINT icon = fake::IconIdOf(hIcon);
    const BOOL result = fake::Notifications().result;
    fake::Record("ShowNotification", {uID, icon}, {title, text}, !result,
                 "ShowNotification(" + title + ", " + text + ")");
    // The request is kept even when the answer is failure, so the size of shown counts attempts.
    fake::Notifications().shown.push_back(
        {hWnd, uID, icon, title, text, uClickMessage, lpszActionLabel ? lpszActionLabel : ""});
    return result;
}

CString TakeNotificationActivationToken() {
    // The token is handed out once: the exchange leaves an empty string, which the next call
    // returns unless a test sets another.
    return CString(std::exchange(fake::Notifications().activationToken, std::string()).c_str());
}

} // namespace afx

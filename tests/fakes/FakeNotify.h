// Recording fake of the desktop notification concern: every notification asked for
// is kept; the one on the desktop is the last, since each replaces the one before.
#pragma once

#include "framework/Notify.h"

#include <string>
#include <vector>

namespace fake {

struct ShownNotification {
    afx::HWND owner;
    afx::UINT trayId;
    afx::UINT icon; // the id of a handle from the fake LoadIcon, 0 for any other
    std::string title;
    std::string text;
    afx::UINT clickMessage; // 0: nothing to click
    std::string actionLabel;
};

struct NotifyState {
    std::vector<ShownNotification> shown;
    afx::BOOL result = 1;        // what ShowNotification answers
    std::string activationToken; // what TakeNotificationActivationToken gives next
};

NotifyState& Notifications();
void ResetNotifications();

} // namespace fake

// What the check cycle times: the main window's two timers, their periods and the
// animation's pause, in milliseconds.
#pragma once

#include "framework/Types.h"

namespace app {

constexpr afx::UINT CHECK_TIMER = 1;
constexpr afx::UINT REVERT_TIMER = 3;
constexpr afx::UINT kAnimationPauseMs = 250;
constexpr afx::UINT kRevertMs = 3500;
// The check period is a whole number of minutes.
constexpr afx::UINT kMsPerMinute = 60000;
// Started at login (MailCheckDlg_StartInTray.cpp): the one early check, once the
// network and the keyring are likely up.
constexpr afx::UINT FIRST_CHECK_TIMER = 4;
constexpr afx::UINT kFirstCheckDelayMs = 15000;

} // namespace app

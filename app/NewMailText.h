// The new-mail notification's text: how many messages are new on which server, and
// for the newest of them who wrote and what about.
#pragma once

#include "app/MailboxCheck.h"
#include "framework/String.h"
#include "mailcheck/MailHeader.h"

#include <cstddef>
#include <vector>

namespace app {

// The longest text, in characters: what the Windows balloon holds (its szInfo, 256
// with the closing NUL); the Linux notification keeps to it too.
constexpr std::size_t kMaxNotificationChars = 255;

// "N new message(s) on SERVER"; with senders, one line "Name: Subject" for each
// (what of it was read: a line with neither is left out), then "and K more" for
// the new messages beyond kMaxSendersShown. The lines are cut, the last first, so
// that the whole fits kMaxNotificationChars. The server is the program's text, the
// senders UTF-8; the result is the program's text.
afx::CString NewMailText(int nNewMessages, const afx::CString& strServer,
                         const std::vector<mailcheck::MailSender>& senders);

} // namespace app

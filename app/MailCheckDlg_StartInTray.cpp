// The start at login. The autostart entries start the program with "--tray"
// (Linux) or "/tray" (Windows); any other argument changes nothing. With stored
// settings that pass Hide and Check's validation and a stored password, the
// window is never shown: the program goes to the tray as Hide and Check sends
// it there, and checks once soon after the start, when network and keyring are
// likely up, before the period's first tick. Otherwise the form opens as at
// every start.
#include "app/MailCheckDlg.h"

#include "app/CheckCycle.h"
#include "framework/App.h"
#include "res/Resource.h"

#include <cctype>
#include <string_view>

using namespace afx;

namespace {

constexpr std::string_view kTrayOptions[] = {"--tray", "/tray"};

bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool AsksForTheTray(std::string_view commandLine) {
    constexpr std::string_view kBlanks = " \t";
    while (!commandLine.empty()) {
        const auto start = commandLine.find_first_not_of(kBlanks);
        if (start == std::string_view::npos)
            break;
        commandLine.remove_prefix(start);
        const std::string_view argument = commandLine.substr(0, commandLine.find_first_of(kBlanks));
        for (const std::string_view option : kTrayOptions)
            if (SameLetters(argument, option))
                return true;
        commandLine.remove_prefix(argument.size());
    }
    return false;
}

} // namespace

BOOL CMailCheckDlg::StartInTray() {
    const CWinApp* app = AfxGetApp();
    if (!app || !app->m_lpCmdLine || !AsksForTheTray(app->m_lpCmdLine))
        return FALSE;
    // Hide and Check's validation of the loaded values, without its message: the
    // minutes are all the form validates. A check without a password could only
    // fail; the form asks for one.
    if (m_nCheckMinutes < res::kMinCheckMinutes || m_nCheckMinutes > res::kMaxCheckMinutes ||
        m_strPassword.IsEmpty())
        return FALSE;
    StartHidden();
    HideAndCheck(app::kFirstCheckDelayMs);
    return TRUE;
}

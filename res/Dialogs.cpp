#include "framework/Messages.h"
#include "framework/Resource.h"
#include "res/Charset.h"
#include "res/Copyright.h"
#include "res/Resource.h"

namespace res {

namespace {

using namespace afx::style;
using afx::ControlClass;
using afx::DialogControl;
using afx::DialogFont;
using afx::DialogTemplate;
using afx::IDCANCEL;
using afx::IDOK;

constexpr unsigned kControl = kChild | kVisible;
constexpr unsigned kLabel = kControl | kGroup | kSsLeft;
constexpr unsigned kRule = kControl | kSsGrayFrame;
constexpr unsigned kField = kControl | kTabStop | kEsAutoHScroll;

// The main window, which is also the settings form.
constexpr DialogControl kMainControls[] = {
    {IDC_STATIC, ControlClass::Static, "'Mobrik?' Settings", 0, 7, 7, 62, 8, kLabel, 0, 0, 0},
    {IDC_STATIC, ControlClass::Static, "Check &Emails every..", 0, 24, 23, 68, 8, kLabel, 0, 0, 0},
    {IDC_MINUTES, ControlClass::Edit, "", 0, 45, 34, 44, 12, kField | kEsNumber, kExStaticEdge, 0,
     0},
    // The up arrow raises the number, through the range that validation accepts
    // (the platform's default range, 100 down to 0, runs the other way). Numbers
    // from 1000 on are written without a thousands separator, which the field
    // could neither take as typed input nor read back as a whole number.
    {IDC_MINUTES_SPIN, ControlClass::UpDown, "Spin1", 0, 89, 34, 11, 14,
     kControl | kUdsSetBuddyInt | kUdsAlignRight | kUdsAutoBuddy | kUdsArrowKeys | kUdsHotTrack |
         kUdsNoThousands,
     kExStaticEdge, kMinCheckMinutes, kMaxCheckMinutes},
    {IDC_STATIC, ControlClass::Static, "minutes", 0, 94, 37, 26, 8, kLabel, 0, 0, 0},
    {IDC_STATIC, ControlClass::Static, "Email &Account", 0, 24, 56, 45, 8, kLabel, 0, 0, 0},
    {IDC_STATIC, ControlClass::Static, "Server add&ress:", 0, 33, 71, 52, 8, kLabel, 0, 0, 0},
    {IDC_SERVER, ControlClass::Edit, "", 0, 41, 82, 138, 12, kField, kExStaticEdge, 0, 0},
    {IDC_STATIC, ControlClass::Static, "&Username:", 0, 33, 100, 36, 8, kLabel, 0, 0, 0},
    {IDC_USER, ControlClass::Edit, "", 0, 41, 111, 138, 12, kField, kExStaticEdge, 0, 0},
    {IDC_STATIC, ControlClass::Static, "&Password:", 0, 33, 130, 34, 8, kLabel, 0, 0, 0},
    {IDC_PASSWORD, ControlClass::Edit, "", 0, 41, 141, 138, 12, kField | kEsPassword, kExStaticEdge,
     0, 0},
    // A command line or a web address; empty: the desktop's default mail program.
    {IDC_STATIC, ControlClass::Static, "Open mail &with:", 0, 33, 159, 60, 8, kLabel, 0, 0, 0},
    {IDC_OPEN_MAIL_WITH, ControlClass::Edit, "", 0, 41, 170, 138, 12, kField, kExStaticEdge, 0, 0},
    {IDC_HIDE_AND_CHECK, ControlClass::Button, "&Hide and Check", 0, 47, 222, 63, 13,
     kControl | kTabStop | kBsDefPushButton, 0, 0, 0},
    {static_cast<int>(IDOK), ControlClass::Button, "&Exit", 0, 116, 222, 63, 13,
     kControl | kTabStop | kBsPushButton, 0, 0, 0},
    {IDC_PLAY_SOUND, ControlClass::Button, "Pla&y Sound on new Email(s)", 0, 76, 191, 103, 10,
     kControl | kTabStop | kBsAutoCheckBox | kBsFlat, 0, 0, 0},
    {IDC_SHOW_SENDERS, ControlClass::Button, "Show sen&ders and subjects", 0, 60, 204, 119, 10,
     kControl | kTabStop | kBsAutoCheckBox | kBsFlat, 0, 0, 0},
    {IDC_STATIC, ControlClass::Static, "", 0, 7, 16, 172, 1, kRule, 0, 0, 0},
    {IDC_STATIC, ControlClass::Static, "", 0, 24, 65, 155, 1, kRule, 0, 0, 0},
};

constexpr DialogControl kAboutControls[] = {
    {IDC_STATIC, ControlClass::Static, "", IDI_APP, 11, 17, 20, 20, kControl | kSsIcon, 0, 0, 0},
    {IDC_STATIC, ControlClass::Static, "Mobrik Version " MOBRIK_VERSION, 0, 40, 10, 119, 8,
     kLabel | kSsNoPrefix, 0, 0, 0},
    {IDC_STATIC, ControlClass::Static, MOBRIK_COPYRIGHT, 0, 40, 25, 119, 8, kLabel, 0, 0, 0},
    {static_cast<int>(IDOK), ControlClass::Button, "OK", 0, 178, 7, 50, 14,
     kControl | kTabStop | kGroup | kBsDefPushButton, 0, 0, 0},
};

constexpr DialogTemplate kDialogs[] = {
    {IDD_MAIN, true, kMainCaption, 0, 0, 186, 242, DialogFont{"Tahoma", 8, 0, false, 1},
     kPopup | kVisible | kCaption | kSysMenu | kMinimizeBox | kDsSetForeground | kDsModalFrame |
         kDsSetFont | kDsSysModal,
     kExAppWindow | kExToolWindow, kMainControls},
    {IDD_ABOUTBOX, false, "Info " RES_UUML "ber Mobrik", 0, 0, 235, 55,
     DialogFont{"MS Sans Serif", 8, 0, false, 1},
     kPopup | kCaption | kSysMenu | kDsModalFrame | kDsSetFont, 0, kAboutControls},
};

static_assert(kDialogs[0].style == 0x90CA02C2 && kDialogs[0].exStyle == 0x00040080);
static_assert(kDialogs[1].style == 0x80C800C0);
static_assert(kAboutControls[0].style == 0x50000003 && kAboutControls[1].style == 0x50020080 &&
              kAboutControls[2].style == 0x50020000 && kAboutControls[3].style == 0x50030001);

} // namespace
} // namespace res

const afx::DialogTemplate* afx::FindDialogResource(UINT nID) {
    for (const auto& dialog : res::kDialogs)
        if (dialog.id == nID)
            return &dialog;
    return nullptr;
}

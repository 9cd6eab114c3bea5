#include "framework/Messages.h"
#include "framework/Resource.h"
#include "res/Resource.h"
#include "res/StringTables.h"

namespace res {

namespace {

using namespace afx::style;
using afx::ControlClass;
using afx::DialogControl;
using afx::DialogFont;
using afx::DialogTemplate;
using afx::IDCANCEL;
using afx::IDOK;
using afx::Language;

constexpr unsigned kControl = kChild | kVisible;
constexpr unsigned kLabel = kControl | kGroup | kSsLeft;
constexpr unsigned kRule = kControl | kSsGrayFrame;
constexpr unsigned kField = kControl | kTabStop | kEsAutoHScroll;
// A note under a field, set by the program: three lines, a host name's '&' shown.
constexpr unsigned kNote = kControl | kSsLeft | kSsNoPrefix;

// The main window, which is also the settings form.
template <Language L>
constexpr DialogControl kMainControls[] = {
    {IDC_STATIC, ControlClass::Static, TemplateText(L, IDS_FORM_TITLE), 0, 7, 7, 110, 8, kLabel, 0,
     0, 0},
    {IDC_STATIC, ControlClass::Static, TemplateText(L, IDS_CHECK_EVERY), 0, 24, 23, 100, 8, kLabel,
     0, 0, 0},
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
    {IDC_STATIC, ControlClass::Static, TemplateText(L, IDS_MINUTES), 0, 94, 37, 40, 8, kLabel, 0, 0,
     0},
    {IDC_STATIC, ControlClass::Static, TemplateText(L, IDS_ACCOUNT), 0, 24, 56, 80, 8, kLabel, 0, 0,
     0},
    {IDC_STATIC, ControlClass::Static, TemplateText(L, IDS_SERVER), 0, 33, 71, 80, 8, kLabel, 0, 0,
     0},
    {IDC_SERVER, ControlClass::Edit, "", 0, 41, 82, 138, 12, kField, kExStaticEdge, 0, 0},
    {IDC_SERVER_NOTE, ControlClass::Static, "", 0, 41, 96, 138, 24, kNote, 0, 0, 0},
    {IDC_STATIC, ControlClass::Static, TemplateText(L, IDS_USER), 0, 33, 126, 80, 8, kLabel, 0, 0,
     0},
    {IDC_USER, ControlClass::Edit, "", 0, 41, 137, 138, 12, kField, kExStaticEdge, 0, 0},
    {IDC_STATIC, ControlClass::Static, TemplateText(L, IDS_PASSWORD), 0, 33, 156, 80, 8, kLabel, 0,
     0, 0},
    {IDC_PASSWORD, ControlClass::Edit, "", 0, 41, 167, 138, 12, kField | kEsPassword, kExStaticEdge,
     0, 0},
    // On the password's label line, right-aligned with the field: shown by the program
    // for a server whose provider signs in with OAuth.
    {IDC_SIGN_IN, ControlClass::Button, TemplateText(L, IDS_SIGN_IN), 0, 131, 153, 48, 12,
     kChild | kTabStop | kBsPushButton, 0, 0, 0},
    {IDC_PASSWORD_NOTE, ControlClass::Static, "", 0, 41, 181, 138, 24, kNote, 0, 0, 0},
    // A command line or a web address; empty: the desktop's default mail program.
    {IDC_STATIC, ControlClass::Static, TemplateText(L, IDS_OPEN_MAIL_WITH), 0, 33, 208, 80, 8,
     kLabel, 0, 0, 0},
    {IDC_OPEN_MAIL_WITH, ControlClass::Edit, "", 0, 41, 219, 138, 12, kField, kExStaticEdge, 0, 0},
    {IDC_HIDE_AND_CHECK, ControlClass::Button, TemplateText(L, IDS_HIDE_AND_CHECK), 0, 24, 268, 86,
     13, kControl | kTabStop | kBsDefPushButton, 0, 0, 0},
    {static_cast<int>(IDOK), ControlClass::Button, TemplateText(L, IDS_EXIT), 0, 116, 268, 63, 13,
     kControl | kTabStop | kBsPushButton, 0, 0, 0},
    {IDC_PLAY_SOUND, ControlClass::Button, TemplateText(L, IDS_PLAY_SOUND), 0, 41, 237, 138, 10,
     kControl | kTabStop | kBsAutoCheckBox | kBsFlat, 0, 0, 0},
    {IDC_SHOW_SENDERS, ControlClass::Button, TemplateText(L, IDS_SHOW_SENDERS), 0, 41, 250, 138, 10,
     kControl | kTabStop | kBsAutoCheckBox | kBsFlat, 0, 0, 0},
    {IDC_STATIC, ControlClass::Static, "", 0, 7, 16, 172, 1, kRule, 0, 0, 0},
    {IDC_STATIC, ControlClass::Static, "", 0, 24, 65, 155, 1, kRule, 0, 0, 0},
};

template <Language L>
constexpr DialogControl kAboutControls[] = {
    {IDC_STATIC, ControlClass::Static, "", IDI_APP, 11, 17, 20, 20, kControl | kSsIcon, 0, 0, 0},
    {IDC_STATIC, ControlClass::Static, TemplateText(L, IDS_ABOUT_VERSION), 0, 40, 10, 119, 8,
     kLabel | kSsNoPrefix, 0, 0, 0},
    {IDC_STATIC, ControlClass::Static, TemplateText(L, IDS_ABOUT_COPYRIGHT), 0, 40, 25, 119, 8,
     kLabel, 0, 0, 0},
    {static_cast<int>(IDOK), ControlClass::Button, TemplateText(L, IDS_OK), 0, 178, 7, 50, 14,
     kControl | kTabStop | kGroup | kBsDefPushButton, 0, 0, 0},
};

template <Language L>
constexpr DialogTemplate kDialogs[] = {
    {IDD_MAIN, true, TemplateText(L, IDS_MAIN_CAPTION), 0, 0, 186, 288,
     DialogFont{"Tahoma", 8, 0, false, 1},
     kPopup | kVisible | kCaption | kSysMenu | kMinimizeBox | kDsSetForeground | kDsModalFrame |
         kDsSetFont | kDsSysModal,
     kExAppWindow | kExToolWindow, kMainControls<L>},
    {IDD_ABOUTBOX, false, TemplateText(L, IDS_ABOUT_CAPTION), 0, 0, 235, 55,
     DialogFont{"MS Sans Serif", 8, 0, false, 1},
     kPopup | kCaption | kSysMenu | kDsModalFrame | kDsSetFont, 0, kAboutControls<L>},
};

constexpr std::span<const DialogTemplate> kDialogsByLanguage[afx::kLanguageCount] = {
    kDialogs<Language::English>,
    kDialogs<Language::German>,
};

constexpr auto& kEnglish = kDialogs<Language::English>;
static_assert(kEnglish[0].style == 0x90CA02C2 && kEnglish[0].exStyle == 0x00040080);
static_assert(kEnglish[1].style == 0x80C800C0);
constexpr auto& kAbout = kAboutControls<Language::English>;
static_assert(kAbout[0].style == 0x50000003 && kAbout[1].style == 0x50020080 &&
              kAbout[2].style == 0x50020000 && kAbout[3].style == 0x50030001);

} // namespace
} // namespace res

const afx::DialogTemplate* afx::FindDialogResource(UINT nID) {
    for (const auto& dialog :
         res::kDialogsByLanguage[static_cast<std::size_t>(GetResourceLanguage())])
        if (dialog.id == nID)
            return &dialog;
    return nullptr;
}

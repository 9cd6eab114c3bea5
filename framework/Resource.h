// The formats of the program's resources (dialog templates, menus, the string
// table) as C++ tables, and how the framework finds them by number. The program
// defines the three Find functions in its resource library, which the concerns
// that load resources link (AFX_RESOURCES in framework/CMakeLists.txt), as a
// Windows program carries its resource section.
#pragma once

#include "framework/Types.h"

#include <cstddef>
#include <span>

namespace afx {

// Window, dialog and control style bits with the platform's values. They are
// named apart from the <windows.h> macros, which would replace the plain names.
namespace style {
// Windows
constexpr unsigned kPopup = 0x80000000;
constexpr unsigned kChild = 0x40000000;
constexpr unsigned kVisible = 0x10000000;
constexpr unsigned kCaption = 0x00C00000;
constexpr unsigned kSysMenu = 0x00080000;
constexpr unsigned kGroup = 0x00020000;
constexpr unsigned kMinimizeBox = 0x00020000; // the same bit as kGroup, on a top-level window
constexpr unsigned kTabStop = 0x00010000;
// Dialogs
constexpr unsigned kDsSysModal = 0x0002; // created topmost
constexpr unsigned kDsSetFont = 0x0040;
constexpr unsigned kDsModalFrame = 0x0080;
constexpr unsigned kDsSetForeground = 0x0200;
// Static controls
constexpr unsigned kSsLeft = 0x0000;
constexpr unsigned kSsIcon = 0x0003;
constexpr unsigned kSsGrayFrame = 0x0008;
constexpr unsigned kSsTypeMask = 0x001F;
constexpr unsigned kSsNoPrefix = 0x0080; // '&' is shown, not an access key
// Edit controls
constexpr unsigned kEsPassword = 0x0020;
constexpr unsigned kEsAutoHScroll = 0x0080;
constexpr unsigned kEsNumber = 0x2000; // typed input limited to digits
// Buttons
constexpr unsigned kBsPushButton = 0x0000;
constexpr unsigned kBsDefPushButton = 0x0001;
constexpr unsigned kBsAutoCheckBox = 0x0003;
constexpr unsigned kBsTypeMask = 0x000F;
constexpr unsigned kBsFlat = 0x8000;
// Up-down controls
constexpr unsigned kUdsSetBuddyInt = 0x0002;
constexpr unsigned kUdsAlignRight = 0x0004;
constexpr unsigned kUdsAutoBuddy = 0x0010;
constexpr unsigned kUdsArrowKeys = 0x0020;
constexpr unsigned kUdsNoThousands = 0x0080; // the buddy's number written without separators
constexpr unsigned kUdsHotTrack = 0x0100;
// Extended styles
constexpr unsigned kExToolWindow = 0x00000080;
constexpr unsigned kExTopmost = 0x00000008;
constexpr unsigned kExStaticEdge = 0x00020000;
constexpr unsigned kExAppWindow = 0x00040000;
} // namespace style

// Dialog templates: window attributes and controls, which both backends build their
// windows from. Positions and sizes are in dialog units.

// The platform's predefined control classes; UpDown is "msctls_updown32".
enum class ControlClass { Button, Edit, Static, UpDown };

struct DialogControl {
    int id; // IDC_STATIC (-1) for a control that is never addressed
    ControlClass kind;
    const char* text;   // empty for none
    unsigned icon;      // an SS_ICON static: its icon's resource number; else 0
    short x, y, cx, cy; // dialog units
    unsigned style;     // complete: kChild and kVisible included
    unsigned exStyle;
    // An up-down control: the range it sets, the up arrow raising the number.
    int rangeLow, rangeHigh;
};

struct DialogFont {
    const char* face;
    unsigned short pointSize;
    unsigned short weight; // 0: the default
    bool italic;
    unsigned char charset;
};

struct DialogTemplate {
    unsigned id;
    bool extended; // DIALOGEX; else the classic DIALOG form
    const char* caption;
    short x, y, cx, cy;
    DialogFont font;
    unsigned style;
    unsigned exStyle;
    std::span<const DialogControl> controls; // template order, which is the tab order
};

// Menus: each menu resource a list of popups, each popup a list of items.
struct MenuItem {
    const char* text; // null: a separator
    unsigned id;      // the command the item sends
};

struct MenuPopup {
    const char* caption; // the popup's own caption; a context menu never shows it
    std::span<const MenuItem> items;
};

struct MenuResource {
    unsigned id;
    std::span<const MenuPopup> popups;
};

// The framework's own strings, with texts of its own (framework/String.cpp); the
// program's string table may give each a text of its own.
constexpr UINT AFX_IDP_PARSE_INT = 0xF110;
constexpr UINT AFX_IDP_PARSE_INT_RANGE = 0xF112;
// Linux: the settings file left alone, as a link or a folder that others control
// could send it elsewhere (%1: the file).
constexpr UINT AFX_IDP_SETTINGS_UNSAFE = 0xF1A0;

// The languages the program's resources come in. Each table of the program holds
// an entry of every id in each of them.
enum class Language { English, German };
constexpr std::size_t kLanguageCount = 2;

// The program's resource of that number in the language in effect, or null when it
// has none.
const DialogTemplate* FindDialogResource(UINT nID);
const MenuResource* FindMenuResource(UINT nID);
const char* FindStringResource(UINT nID);

// The language the Find functions answer in: English until the start sets the
// user's (framework/Main.cpp). Set on the window's thread before any window exists.
Language GetResourceLanguage();
void SetResourceLanguage(Language language);

} // namespace afx

/*
 * Builds the tray menu once per language as compile-time constants, nested from items to popup to
 * menu, and looks a menu up by number in the set of the language in effect. The texts come from
 * the string tables through TemplateText, so an id that either language lacks stops the build
 * instead of showing up as an empty item.
 */
#include "framework/Messages.h"
#include "framework/Resource.h"
#include "res/Resource.h"
#include "res/StringTables.h"

namespace res {

namespace {

using afx::Language;
using afx::MenuItem;
using afx::MenuPopup;
using afx::MenuResource;

// Exit sends IDOK, the same command number as the Exit button of the main window's form.
template <Language L>
constexpr MenuItem kTrayItems[] = {
    {TemplateText(L, IDS_SHOW_HIDE), ID_SHOW_HIDE}, {TemplateText(L, IDS_CHECK_NOW), ID_CHECK_NOW},
    {TemplateText(L, IDS_OPEN_MAIL), ID_OPEN_MAIL}, {nullptr, 0},
    {TemplateText(L, IDS_EXIT), afx::IDOK},
};

template <Language L>
constexpr MenuPopup kTrayPopups[] = {
    {"<<POPUP>>", kTrayItems<L>},
};

template <Language L>
constexpr MenuResource kMenus[] = {
    {IDR_TRAY_MENU, kTrayPopups<L>},
};

// Indexed by the Language value, so the rows must keep the order of that enum.
constexpr std::span<const MenuResource> kMenusByLanguage[afx::kLanguageCount] = {
    kMenus<Language::English>,
    kMenus<Language::German>,
};

} // namespace
} // namespace res

// The language is read on each call, so a menu looked up after a language change comes from the
// new set. The result points into constant data and must not be freed; it is null for an unknown
// number.
const afx::MenuResource* afx::FindMenuResource(UINT nID) {
    for (const auto& menu : res::kMenusByLanguage[static_cast<std::size_t>(GetResourceLanguage())])
        if (menu.id == nID)
            return &menu;
    return nullptr;
}

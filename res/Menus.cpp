#include "framework/Messages.h"
#include "framework/Resource.h"
#include "res/Resource.h"

namespace res {

namespace {

using afx::MenuItem;
using afx::MenuPopup;
using afx::MenuResource;

constexpr MenuItem kTrayItems[] = {
    {"&Show/Hide", ID_SHOW_HIDE},
    {"&Check Now", ID_CHECK_NOW},
    {"Open &Mail", ID_OPEN_MAIL},
    {nullptr, 0},
    {"&Exit", afx::IDOK},
};

constexpr MenuPopup kTrayPopups[] = {
    {"<<POPUP>>", kTrayItems},
};

constexpr MenuResource kMenus[] = {
    {IDR_TRAY_MENU, kTrayPopups},
};

} // namespace
} // namespace res

const afx::MenuResource* afx::FindMenuResource(UINT nID) {
    for (const auto& menu : res::kMenus)
        if (menu.id == nID)
            return &menu;
    return nullptr;
}

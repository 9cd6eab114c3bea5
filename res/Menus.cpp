#include "res/Menus.h"

#include "res/Resource.h"

namespace res {

namespace {

constexpr MenuItem kTrayItems[] = {
    {"&Show/Hide", ID_SHOW_HIDE},
    {nullptr, 0},
    {"&Exit", IDOK},
};

constexpr MenuPopup kTrayPopups[] = {
    {"<<POPUP>>", kTrayItems},
};

constexpr MenuResource kMenus[] = {
    {IDR_TRAY_MENU, kTrayPopups},
};

} // namespace

const MenuResource* FindMenu(unsigned id) {
    for (const auto& menu : kMenus)
        if (menu.id == id)
            return &menu;
    return nullptr;
}

} // namespace res

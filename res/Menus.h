// The menu table: each menu resource as a list of popups, each popup a list of items.
#pragma once

#include <span>

namespace res {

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

// The menu resource id, or null when the table has no such menu.
const MenuResource* FindMenu(unsigned id);

} // namespace res

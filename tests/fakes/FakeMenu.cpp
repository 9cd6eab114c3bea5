/*
 * Simulates menus with a map from made-up handles to records, each pointing into the menu resource
 * table. LoadMenu adds a record for the menu, GetSubMenu adds one for a popup on first use, and
 * the item functions then work on popup records only. TrackPopupMenu notes how the popup looked,
 * runs the test's callback and posts the chosen command. DestroyMenu removes a menu together with
 * its popups.
 */
#include "tests/fakes/FakeMenu.h"

#include "framework/Messages.h"
#include "framework/Resource.h"
#include "framework/Wnd.h"
#include "tests/fakes/EventLog.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>

using namespace afx;

namespace fake {

namespace {

// The resource is shared and read-only; what a program changes, the default item and the greyed
// commands, lives here per handle.
struct MenuRecord {
    const afx::MenuResource* resource;
    int popup;       // -1: the menu itself; else the position of this popup in it
    HMENU owner;     // for a popup: its menu
    int defaultItem; // position, -1: none
    std::set<UINT> greyed;
};

std::map<HMENU, MenuRecord>& Records() {
    static std::map<HMENU, MenuRecord> records;
    return records;
}

MenuRecord* Find(HMENU hMenu) {
    const auto it = Records().find(hMenu);
    return it == Records().end() ? nullptr : &it->second;
}

HMENU NewHandle() {
    // ResetMenu does not restart the count, so a handle left from before a reset matches no later
    // menu. The first handle is 0x2D0001.
    static std::uintptr_t lastHandle = 0x2D0000;
    return reinterpret_cast<HMENU>(++lastHandle);
}

const afx::MenuItem* ItemAt(const MenuRecord& record, int nPos) {
    // A menu's own record has popup -1 and no item list; checking it first keeps -1 from becoming
    // a huge index in the cast.
    if (record.popup < 0 || nPos < 0)
        return nullptr;
    const auto& items = record.resource->popups[static_cast<std::size_t>(record.popup)].items;
    return static_cast<std::size_t>(nPos) < items.size() ? &items[static_cast<std::size_t>(nPos)]
                                                         : nullptr;
}

} // namespace

MenuState& Menu() {
    static MenuState state;
    return state;
}

void ResetMenu() {
    Menu() = MenuState{};
    // Records go together with liveMenus, so menus left undestroyed before the reset neither count
    // nor resolve afterwards.
    Records().clear();
}

const ResetWithAll kResetMenu(&ResetMenu);

} // namespace fake

namespace afx {

HMENU LoadMenu(UINT nIDResource) {
    fake::Record("LoadMenu", {static_cast<long long>(nIDResource)});
    const afx::MenuResource* resource = afx::FindMenuResource(nIDResource);
    if (!resource || fake::Menu().missingMenu)
        return nullptr;
    const HMENU hMenu = fake::NewHandle();
    fake::Records()[hMenu] = {resource, -1, nullptr, -1, {}};
    ++fake::Menu().liveMenus;
    return hMenu;
}

HMENU GetSubMenu(HMENU hMenu, int nPos) {
    fake::Record("GetSubMenu", {nPos});
    const fake::MenuRecord* record = fake::Find(hMenu);
    // Only a loaded menu has popups here: asking a popup for a submenu gives null.
    if (!record || record->popup >= 0 || nPos < 0 ||
        static_cast<std::size_t>(nPos) >= record->resource->popups.size() ||
        (nPos == 0 && fake::Menu().missingPopup))
        return nullptr;
    // Asking again for the same position gives the same handle, so greying and the default item
    // set through an earlier call are still there.
    for (const auto& [hPopup, popup] : fake::Records())
        if (popup.owner == hMenu && popup.popup == nPos)
            return hPopup;
    const HMENU hPopup = fake::NewHandle();
    fake::Records()[hPopup] = {record->resource, nPos, hMenu, -1, {}};
    return hPopup;
}

BOOL SetMenuDefaultItem(HMENU hMenu, UINT uItem, UINT fByPos) {
    fake::Record("SetMenuDefaultItem",
                 {static_cast<long long>(uItem), static_cast<long long>(fByPos)}, {}, false,
                 "SetMenuDefaultItem(" + std::to_string(uItem) +
                     (fByPos ? ", byPosition)" : ", byCommand)"));
    fake::MenuRecord* record = fake::Find(hMenu);
    if (!record || record->popup < 0)
        return FALSE;
    // Position or id -1 clears the default item, whichever way fByPos says to look.
    if (uItem == static_cast<UINT>(-1)) {
        record->defaultItem = -1;
        return TRUE;
    }
    const auto& items = record->resource->popups[static_cast<std::size_t>(record->popup)].items;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // By position an item without text can match too; by command it is passed over. The
        // position is what gets stored either way.
        if (fByPos ? i == uItem : (items[i].text && items[i].id == uItem)) {
            record->defaultItem = static_cast<int>(i);
            return TRUE;
        }
    }
    return FALSE;
}

BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int /*nReserved*/, HWND hWnd,
                    const RECT* /*prcRect*/) {
    fake::Record("TrackPopupMenu", {static_cast<long long>(uFlags), x, y}, {}, false,
                 "TrackPopupMenu(flags=" + std::to_string(uFlags) + ", x=" + std::to_string(x) +
                     ", y=" + std::to_string(y) + ")");
    const fake::MenuRecord* record = fake::Find(hMenu);
    if (!record || record->popup < 0 || !IsWindow(hWnd))
        return FALSE;
    // This copies the default item and the greyed commands as they are at opening; changes made
    // while the popup is open do not alter the entry.
    fake::Menu().tracked.push_back({uFlags, x, y, hWnd, record->defaultItem, record->greyed});
    if (auto whileOpen = fake::Menu().whileOpen) {
        // The callback was copied and is cleared before it runs, so a popup opened from inside it
        // does not run it again.
        fake::Menu().whileOpen = nullptr; // one popup runs it once
        whileOpen();
    }
    fake::Record("TrackPopupMenu closed");
    // The choice and the greyed set are read after the callback, which can therefore pick a
    // command or grey it while the popup is open. A chosen command that is greyed or not in this
    // popup posts nothing.
    const UINT chosen = fake::Menu().chosenCommand;
    const auto& items = record->resource->popups[static_cast<std::size_t>(record->popup)].items;
    for (const auto& item : items)
        if (chosen && item.text && item.id == chosen && !record->greyed.count(chosen))
            PostMessage(hWnd, WM_COMMAND, chosen, 0);
    return TRUE;
}

// The fake's popups stand alone (a popup's state is its own): EnableMenuItem on a
// popup, as the tray icon does it.
UINT EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable) {
    fake::Record("EnableMenuItem",
                 {static_cast<long long>(uIDEnableItem), static_cast<long long>(uEnable)});
    fake::MenuRecord* record = fake::Find(hMenu);
    if (!record || record->popup < 0)
        return static_cast<UINT>(-1);
    const auto& items = record->resource->popups[static_cast<std::size_t>(record->popup)].items;
    bool found = false;
    for (const auto& item : items)
        found = found || (item.text && item.id == uIDEnableItem);
    if (!found)
        return static_cast<UINT>(-1);
    // The former state must be read before the set changes, since it is the return value: greying
    // an enabled item twice gives MF_ENABLED, then MF_GRAYED.
    const UINT former = record->greyed.count(uIDEnableItem) ? MF_GRAYED : MF_ENABLED;
    if (uEnable & MF_GRAYED)
        record->greyed.insert(uIDEnableItem);
    else
        record->greyed.erase(uIDEnableItem);
    return former;
}

UINT GetMenuItemID(HMENU hMenu, int nPos) {
    fake::Record("GetMenuItemID", {nPos});
    const fake::MenuRecord* record = fake::Find(hMenu);
    const afx::MenuItem* item = record ? fake::ItemAt(*record, nPos) : nullptr;
    if (!item)
        return static_cast<UINT>(-1);
    // An item without text answers 0, while a position outside the popup or an unknown handle
    // answers -1 as UINT.
    return item->text ? item->id : 0;
}

BOOL DestroyMenu(HMENU hMenu) {
    fake::Record("DestroyMenu");
    const fake::MenuRecord* record = fake::Find(hMenu);
    if (!record)
        return FALSE;
    auto& records = fake::Records();
    // Popups go first, while the menu's own record stays. Erasing from a map leaves pointers to
    // other elements valid, so record can still be read below.
    for (auto it = records.begin(); it != records.end();)
        it = it->second.owner == hMenu ? records.erase(it) : std::next(it);
    // Only loaded menus were counted, so destroying a popup by itself leaves liveMenus unchanged.
    if (record->popup < 0)
        --fake::Menu().liveMenus;
    records.erase(hMenu);
    return TRUE;
}

} // namespace afx

// mobrik-form-reader [--serve] [TITLE]: what the top-level window TITLE (default
// "Mobrik?") of this Wine prefix shows, read from outside without keys, focus or
// clipboard, as one JSON line:
//   {"window": "0x1234" or null, "visible": true, "foreground": true,
//    "foreground_title": "...", "focus": "server" (or the control's id, or null),
//    "fields": {"minutes": "5", "server": "...", "user": "...", "password": "..."},
//    "play_sound": true, "show_senders": true, "balloons": ["1 new message(s) on 127.0.0.1"],
//    "menus": [[x, y, width, height]],
//    "sign_in": {"text": "Sign &in...", "visible": true, "enabled": true},
//    "texts": ["Server:", ...]}
// "texts" are the window's static texts shown, in its order (a box's message among
// them).
// --serve: one such line for each line read from standard input (the line, when not
// empty, names the window), until the input ends; a test keeps one running instead
// of starting Wine for every look. The line "!resume" instead posts the window
// "Mobrik?" the system's word that the machine woke from sleep (WM_POWERBROADCAST,
// PBT_APMRESUMEAUTOMATIC), as Windows does, and answers {"posted": true or false}.
#include "res/Resource.h" // before windows.h, whose macros share some of its names

#include <windows.h>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

struct Control {
    int id;
    const char* name;
};

constexpr Control kFields[] = {
    {res::IDC_MINUTES, "minutes"},
    {res::IDC_SERVER, "server"},
    {res::IDC_USER, "user"},
    {res::IDC_PASSWORD, "password"},
};

const char* NameOf(int id) {
    for (const Control& field : kFields) {
        if (field.id == id) {
            return field.name;
        }
    }
    switch (id) {
    case res::IDC_PLAY_SOUND:
        return "play_sound";
    case res::IDC_SHOW_SENDERS:
        return "show_senders";
    case res::IDC_HIDE_AND_CHECK:
        return "hide_and_check";
    case res::IDC_SIGN_IN:
        return "sign_in";
    case res::IDC_MINUTES_SPIN:
        return "minutes_spin";
    case IDCANCEL:
        return "exit"; // the form's Exit button
    default:
        return nullptr;
    }
}

// The window's text in the program's code page, as a JSON string (bytes above 127
// taken as Latin-1, which the texts of our own dialogs are).
std::string Json(const std::string& text) {
    std::string out = "\"";
    for (const char byte : text) {
        const auto c = static_cast<unsigned char>(byte);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x80) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// WM_GETTEXT, which crosses to the window's own process, unlike GetWindowText.
std::string TextOf(HWND window) {
    char buffer[4096] = {};
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer),
                        SMTO_ABORTIFHUNG, 2000, nullptr);
    return buffer;
}

// The texts of the balloons on the screen: Wine's shell draws a notification-area
// icon's balloon as a tooltip window.
BOOL CALLBACK AddBalloon(HWND window, LPARAM texts) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    if (std::string(name) == "tooltips_class32" && IsWindowVisible(window)) {
        const std::string text = TextOf(window);
        if (!text.empty()) {
            std::string& list = *reinterpret_cast<std::string*>(texts);
            list += (list.empty() ? "" : ", ") + Json(text);
        }
    }
    return TRUE;
}

// The open popup menus, as [x, y, width, height] on the screen: a balloon that maps
// at the same moment is a new window too, and only the class tells them apart.
BOOL CALLBACK AddMenu(HWND window, LPARAM rects) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    RECT rect{};
    if (std::string(name) == "#32768" && IsWindowVisible(window) && GetWindowRect(window, &rect)) {
        std::string& list = *reinterpret_cast<std::string*>(rects);
        list += (list.empty() ? "[" : ", [") + std::to_string(rect.left) + ", " +
                std::to_string(rect.top) + ", " + std::to_string(rect.right - rect.left) + ", " +
                std::to_string(rect.bottom - rect.top) + "]";
    }
    return TRUE;
}

BOOL CALLBACK AddStaticText(HWND control, LPARAM texts) {
    char name[64] = {};
    GetClassNameA(control, name, sizeof name);
    if (lstrcmpiA(name, "Static") == 0 && IsWindowVisible(control)) {
        const std::string text = TextOf(control);
        if (!text.empty()) {
            std::string& list = *reinterpret_cast<std::string*>(texts);
            list += (list.empty() ? "" : ", ") + Json(text);
        }
    }
    return TRUE;
}

std::string Read(const std::string& title) {
    HWND foreground = GetForegroundWindow();
    std::string line = "{\"foreground_title\": " + Json(foreground ? TextOf(foreground) : "");
    std::string balloons;
    EnumWindows(AddBalloon, reinterpret_cast<LPARAM>(&balloons));
    line += ", \"balloons\": [" + balloons + "]";
    std::string menus;
    EnumWindows(AddMenu, reinterpret_cast<LPARAM>(&menus));
    line += ", \"menus\": [" + menus + "]";
    HWND window = FindWindowA(nullptr, title.c_str());
    if (!window) {
        return line + ", \"window\": null}";
    }
    char handle[32];
    std::snprintf(handle, sizeof handle, "\"0x%llx\"",
                  static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(window)));
    line += std::string(", \"window\": ") + handle;
    line += std::string(", \"visible\": ") + (IsWindowVisible(window) ? "true" : "false");
    line += std::string(", \"foreground\": ") + (foreground == window ? "true" : "false");

    // The focus of another program's thread is told by GetGUIThreadInfo.
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    std::string focus = "null";
    if (GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) && info.hwndFocus &&
        GetAncestor(info.hwndFocus, GA_ROOT) == window) {
        HWND control = info.hwndFocus;
        // An edit's inner window (an up-down's buddy, say) counts as the control.
        while (GetParent(control) && GetParent(control) != window) {
            control = GetParent(control);
        }
        const int id = GetDlgCtrlID(control);
        const char* name = NameOf(id);
        focus = name ? Json(name) : std::to_string(id);
    }
    line += ", \"focus\": " + focus;

    line += ", \"fields\": {";
    bool first = true;
    for (const Control& field : kFields) {
        HWND control = GetDlgItem(window, field.id);
        if (!control) {
            continue;
        }
        line += std::string(first ? "" : ", ") + Json(field.name) + ": " + Json(TextOf(control));
        first = false;
    }
    line += "}";
    if (HWND box = GetDlgItem(window, res::IDC_PLAY_SOUND)) {
        const LRESULT state = SendMessageA(box, BM_GETCHECK, 0, 0);
        line += std::string(", \"play_sound\": ") + (state == BST_CHECKED ? "true" : "false");
    }
    if (HWND box = GetDlgItem(window, res::IDC_SHOW_SENDERS)) {
        const LRESULT state = SendMessageA(box, BM_GETCHECK, 0, 0);
        line += std::string(", \"show_senders\": ") + (state == BST_CHECKED ? "true" : "false");
    }
    if (HWND button = GetDlgItem(window, res::IDC_SIGN_IN)) {
        line += ", \"sign_in\": {\"text\": " + Json(TextOf(button)) +
                ", \"visible\": " + (IsWindowVisible(button) ? "true" : "false") +
                ", \"enabled\": " + (IsWindowEnabled(button) ? "true" : "false") + "}";
    }
    std::string texts;
    EnumChildWindows(window, AddStaticText, reinterpret_cast<LPARAM>(&texts));
    return line + ", \"texts\": [" + texts + "]}";
}

} // namespace

int main(int argc, char* argv[]) {
    bool serve = false;
    std::string title = "Mobrik?";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--serve") {
            serve = true;
        } else {
            title = arg;
        }
    }
    if (!serve) {
        std::cout << Read(title) << std::endl;
        return 0;
    }
    std::string request;
    while (std::getline(std::cin, request)) {
        if (!request.empty() && request.back() == '\r') {
            request.pop_back();
        }
        if (request == "!resume") {
            HWND window = FindWindowA(nullptr, title.c_str());
            const bool posted =
                window && PostMessageA(window, WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
            std::cout << "{\"posted\": " << (posted ? "true" : "false") << "}" << std::endl;
            continue;
        }
        std::cout << Read(request.empty() ? title : request) << std::endl;
    }
    return 0;
}

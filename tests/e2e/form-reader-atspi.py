#!/usr/bin/python3
"""form-reader-atspi.py [--serve] [TITLE]: what the window TITLE (default "Mobrik?")
of the Linux build shows, read through the desktop's accessibility service (AT-SPI,
which Qt serves; tests/fixtures/with-atspi.sh starts it), as one JSON line in the
form of the Windows build's reader (FormReader.cpp):

    {"window": "mobrik:3" or null, "visible": true, "foreground": true,
     "foreground_title": "...", "focus": "server" or null,
     "fields": {"minutes": "5", "server": "...", "user": "...", "password": "..."},
     "play_sound": true, "show_senders": true,
     "sign_in": {"text": "Sign in…", "visible": true, "enabled": true},
     "texts": ["Server:", ...]}

The fields are the form's text fields in their order, the password field the one
of role "password text" (shown as a mask as long as the password); the buttons
are told by their texts (the sign-in button by each text it shows); "texts" are
the labels shown, in the window's order (a box's message among them). --serve: one
line for each line read (a line that is not empty names the window), until the
input ends. Runs with Debian's Python, which has the GObject bindings of AT-SPI.
"""

import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

TEXT_FIELDS = ("minutes", "server", "user")
BUTTONS = {"Hide and Check": "hide_and_check", "Exit": "exit"}
# The sign-in button's texts: to sign in, during the wait, to sign out (English, German).
SIGN_IN_TEXTS = ("Sign in…", "Cancel", "Sign out", "Anmelden…", "Abbrechen", "Abmelden")
CHECK_BOXES = {"Play Sound on new Email(s)": "play_sound", "Show senders and subjects": "show_senders"}


def children(node):
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield child


def descendants(node):
    for child in children(node):
        yield child
        yield from descendants(child)


def has(node, state):
    return node.get_state_set().contains(state)


def text_of(node):
    if "Text" not in node.get_interfaces():
        return ""
    return Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))


def top_windows():
    desktop = Atspi.get_desktop(0)
    for app in children(desktop):
        app.clear_cache()
        for window in children(app):
            yield app, window


def read(title):
    result = {"foreground_title": "", "window": None}
    found = None
    for app, window in top_windows():
        try:
            name = window.get_name()
            # Qt names a minimized window by its icon text, which the program leaves
            # empty (and sets no state that tells it): a window without a name is
            # taken for the one asked for.
            if not name:
                name = title
            if has(window, Atspi.StateType.ACTIVE):
                result["foreground_title"] = name
            if name == title and found is None:
                found = (app, window)
        except gi.repository.GLib.GError:
            continue  # an application that just went away
    if found is None:
        return result
    app, window = found
    result["window"] = f"{app.get_name()}:{app.get_process_id()}"
    result["visible"] = has(window, Atspi.StateType.SHOWING)
    result["foreground"] = has(window, Atspi.StateType.ACTIVE)
    fields, focus, play_sound, texts_shown = {}, None, None, []
    texts = iter(TEXT_FIELDS)
    for node in descendants(window):
        role = node.get_role()
        name = None
        if role == Atspi.Role.PASSWORD_TEXT:
            # Qt gives a password's length, never its text: a mask as long.
            name = "password"
            fields[name] = "*" * Atspi.Text.get_character_count(node)
        elif role == Atspi.Role.TEXT:
            name = next(texts, None)
            if name:
                fields[name] = text_of(node)
        elif role == Atspi.Role.CHECK_BOX:
            name = CHECK_BOXES.get(node.get_name().replace("&", ""), "play_sound")
            if name == "play_sound":
                play_sound = has(node, Atspi.StateType.CHECKED)
            else:
                result[name] = has(node, Atspi.StateType.CHECKED)
        elif role == Atspi.Role.PUSH_BUTTON:
            label = node.get_name().replace("&", "")
            name = BUTTONS.get(label)
            if label in SIGN_IN_TEXTS:
                name = "sign_in"
                # A hidden button may still be in the tree, shown as not showing.
                result[name] = {"text": label, "visible": has(node, Atspi.StateType.SHOWING),
                                "enabled": has(node, Atspi.StateType.ENABLED)}
        elif role == Atspi.Role.LABEL and has(node, Atspi.StateType.SHOWING):
            texts_shown.append(node.get_name() or text_of(node))
        # A hidden widget whose focus proxy has the focus says it has it too.
        if focus is None and has(node, Atspi.StateType.FOCUSED) and \
                has(node, Atspi.StateType.SHOWING):
            focus = name or node.get_role_name()
    result["focus"] = focus
    result["fields"] = fields
    result["texts"] = texts_shown
    if play_sound is not None:
        result["play_sound"] = play_sound
    return result


def main():
    args = sys.argv[1:]
    serve = "--serve" in args
    titles = [a for a in args if a != "--serve"]
    title = titles[0] if titles else "Mobrik?"
    if not serve:
        print(json.dumps(read(title)), flush=True)
        return 0
    for line in sys.stdin:
        line = line.strip()
        print(json.dumps(read(line or title)), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())

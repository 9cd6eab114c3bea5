"""sni: a StatusNotifierItem host (a stand-in watcher, tests/e2e/sni-watcher.py)
and no XEmbed tray. Such a host has no double-click: its left click (Activate)
runs Show/Hide, as a double-click does on the other trays, so it shows and hides
the window; a double-click out of habit (two Activates at once) shows it and
leaves it shown; the host draws the tray menu, whose Exit ends the program."""

import os
import re
import select
import subprocess
import time

from harness import (HERE, TEST_ACCOUNT, USER, Failure, check, check_saved, log, run, scenario,
                     wait_for)

# Past Qt's double-click time (400 ms unless the desktop says otherwise): the
# pause of a user whose next click is a click of its own.
NEXT_CLICK_S = 0.6


def read_line(pipe, what, timeout):
    """The next line of a helper's output, within timeout seconds."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        ready, _, _ = select.select([pipe], [], [], 0.1)
        if ready:
            return pipe.readline().strip()
    raise Failure(f"timed out after {timeout:.1f} s waiting for {what}")


def click(env, item, method):
    """A host's click on the item: "Activate" (left), "SecondaryActivate" (middle)."""
    service, _, path = item.partition("/")
    run("dbus-send", "--session", "--print-reply", f"--dest={service}",
        "/" + (path or "StatusNotifierItem"), f"org.kde.StatusNotifierItem.{method}",
        "int32:0", "int32:0", env=env)


def host_menu(env, item):
    """The tray menu as the host reads it: [(id, label)] ("-" for a separator),
    and the menu's service and path."""
    service = item.partition("/")[0]
    out = run("dbus-send", "--session", "--print-reply", f"--dest={service}",
              "/StatusNotifierItem", "org.freedesktop.DBus.Properties.Get",
              "string:org.kde.StatusNotifierItem", "string:Menu", env=env)
    path = re.search(r'object path "([^"]+)"', out).group(1)
    out = run("dbus-send", "--session", "--print-reply", f"--dest={service}", path,
              "com.canonical.dbusmenu.GetLayout", "int32:0", "int32:-1", "array:string:label",
              env=env)
    items = []
    for chunk in out.split("struct {")[2:]:  # the items, after the menu itself
        label = re.search(r'string "label"\s+variant\s+string "([^"]*)"', chunk)
        kind = "-" if '"separator"' in chunk else ""
        items.append((int(re.search(r"int32 (\d+)", chunk).group(1)),
                      label.group(1) if label else kind))
    return items, service, path


@scenario("sni")
def sni(ctx):
    args, env, program, tray = ctx.args, ctx.env, ctx.program, ctx.tray
    # Debian's Python, which has the D-Bus and GLib bindings (tools/packages.txt).
    watcher = subprocess.Popen(["/usr/bin/python3", os.path.join(HERE, "sni-watcher.py")],
                               env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               text=True)
    try:
        check(read_line(watcher.stdout, "the stand-in watcher", 10) == "ready",
              "the stand-in watcher did not start")
        check(not tray.icons(), "an XEmbed tray host runs")
        program.start()
        item = read_line(watcher.stdout, "the program's item on the StatusNotifierItem host", 20)
        log(f"the program's tray icon is the host's item {item}")
        program.type_form(TEST_ACCOUNT)
        program.keys("Return")
        wait_for("the window to hide", lambda: not program.visible(), 10)
        log("  Enter hid the window into the tray")
        click(env, item, "Activate")
        wait_for("the window to come back", program.visible, 10)
        log("  the host's left click showed the window")
        time.sleep(NEXT_CLICK_S)
        click(env, item, "Activate")
        wait_for("the window to hide again", lambda: not program.visible(), 10)
        log("  and the next one hid it again")
        time.sleep(NEXT_CLICK_S)
        click(env, item, "Activate")
        click(env, item, "Activate")
        wait_for("the window to come back", program.visible, 10)
        time.sleep(NEXT_CLICK_S)  # the second Activate, had it counted, hid it by now
        check(program.visible(), "a double-click showed the window and hid it again")
        log("  a double-click (two Activates) showed it, and it stayed")
        items, service, path = host_menu(env, item)
        labels = [label for _, label in items]
        check(labels == ["_Show/Hide", "_Check Now", "Open _Mail", "-", "_Exit"],
              f"the host's menu has {items}")
        exit_id = next(i for i, label in items if label == "_Exit")
        run("dbus-send", "--session", "--print-reply", f"--dest={service}", path,
            "com.canonical.dbusmenu.Event", f"int32:{exit_id}", "string:clicked",
            "variant:int32:0", "uint32:0", env=env)
        program.wait_end()
        log(f"  the host's menu is {labels}; its Exit ended the program")
        check_saved(args, env, "127.0.0.1", USER, 1, 1)
    finally:
        watcher.terminate()
        watcher.wait()

#!/usr/bin/env python3
"""The new-mail desktop notification end to end, on Linux: the built program on a
real X server with a real notification service (dunst on the private session bus,
tests/fixtures/with-dunst.sh), keyring and POP3 mailbox, driven from outside as in
scenario.py, whose helpers it uses.

    notifications.py --program PATH --minute-ms N --scenario NAME [--out DIR]

tray: with a tray host: a check that finds new mail shows exactly one notification
  ("Mobrik?", "1 new message(s) on 127.0.0.1", the program's desktop entry and
  icon, category email.arrived); a later check with more mail replaces it (one
  notification, the new text); a check without new mail adds none.
no-tray: the same without a tray host.
no-service: a tray host but no notification service on the bus: the checks find
  new mail as before, on time, and Exit ends the program.
screenshot: the notification as the service draws it, as a PNG in --out.

Exits non-zero on the first thing that is not as a user would expect.
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile
import time

import scenario as e2e
from scenario import Failure, check, log, run, wait_for

SERVER = "127.0.0.1"
# The package's menu entry: the desktop's notification settings find the program by it.
DESKTOP_FILE = os.path.join(e2e.SOURCE, "packaging", "linux", "mobrik.desktop")


def received():
    """Every notification dunst received, in order: dicts of its -print fields."""
    notifications, current = [], None
    with open(os.environ["MOBRIK_DUNST_LOG"], errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            if line == "{":
                current = {}
            elif line == "}" and current is not None:
                notifications.append(current)
                current = None
            elif current is not None:
                match = re.match(r"\t([^:]+): (.*)$", line)
                if match:
                    value = match.group(2)
                    if len(value) >= 2 and value[0] == value[-1] == "'":
                        value = value[1:-1]
                    current[match.group(1)] = value
    return notifications


def displayed():
    """How many notifications dunst shows now, and how many went to its history."""
    return (int(run("dunstctl", "count", "displayed").strip()),
            int(run("dunstctl", "count", "history").strip()))


def check_notification(notification, count):
    text = f"{count} new message(s) on {SERVER}"
    check(os.path.exists(DESKTOP_FILE), f"no {DESKTOP_FILE}")
    desktop_entry = os.path.splitext(os.path.basename(DESKTOP_FILE))[0]
    wanted = {"summary": "Mobrik?", "body": text, "desktop_entry": desktop_entry,
              "category": "email.arrived", "raw_icon set": "true"}
    for key, value in wanted.items():
        check(notification.get(key) == value,
              f"the notification's {key} is {notification.get(key)!r}, not {value!r}: {notification}")


def wait_notifications(number, timeout):
    return wait_for(f"notification {number}", lambda: len(received()) >= number and received(),
                    timeout)


def type_settings(program):
    program.replace("1")
    for value in (SERVER, e2e.USER, e2e.PASSWORD):
        program.keys("Tab")
        program.replace(value)
    program.keys("Return")
    return time.monotonic()


def notifications(args, program, tray, with_tray):
    period = args.minute_ms / 1000
    deadline = period * 1.5 + 15
    if with_tray:
        icon, _ = e2e.first_start_and_typing(program, tray, args)
    else:
        check(not tray.icons(), "a tray host runs")
        program.start()
        type_settings(program)
        log("no tray host: settings typed, Enter")

    e2e.deliver(1)
    shown = wait_notifications(1, deadline)
    check(len(shown) == 1, f"{len(shown)} notifications for one new-mail check: {shown}")
    check_notification(shown[0], 1)
    check(displayed() == (1, 0), f"dunst shows {displayed()} (displayed, history), not one")
    first_id = shown[0].get("id")
    log(f"  new mail: one notification, id {first_id}: {shown[0]['summary']!r} "
        f"{shown[0]['body']!r}, desktop entry {shown[0]['desktop_entry']!r}, "
        f"category {shown[0]['category']!r}, the program's icon")
    if with_tray:
        check(tray.state(icon) == "new mail", f"the tray icon is {tray.state(icon)}")

    e2e.deliver(2)
    e2e.deliver(3)
    shown = wait_notifications(2, deadline)
    check(len(shown) == 2, f"{len(shown)} notifications for two new-mail checks")
    check_notification(shown[1], 2)
    check(shown[1].get("id") == first_id,
          f"the second notification has id {shown[1].get('id')}, not the first's {first_id}")
    check(displayed() == (1, 0), f"dunst shows {displayed()} (displayed, history), not one")
    log(f"  more new mail: {shown[1]['body']!r} replaced the first (id {first_id}); still one shown")

    # The next check finds nothing new; the one after it shows it has ended.
    before = e2e.connections()
    wait_for("two more checks", lambda: e2e.connections() >= before + 2, period * 2.5 + 15)
    check(len(received()) == 2, f"a check without new mail notified: {received()[2:]}")
    check(displayed() == (1, 0), f"dunst shows {displayed()} (displayed, history)")
    log("  checks without new mail: no notification; still one shown")

    if with_tray:
        e2e.exit_from_tray(program, tray, icon)
    else:
        program.focus()
        program.keys("Escape")
        program.wait_end()
        log("  Escape ended the program")


def notification_service_runs():
    out = run("dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
              "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
              "string:org.freedesktop.Notifications", check_status=False)
    return "boolean true" in out


def no_service(args, program, tray):
    check(not notification_service_runs(), "a notification service runs")
    icon, hidden_at = e2e.first_start_and_typing(program, tray, args)
    e2e.deliver(1)
    first = e2e.watch_check(tray, icon, hidden_at, "Enter", "new mail", "first check (1 message)")
    e2e.deliver(2)
    second = e2e.watch_check(tray, icon, first, "the first new mail", "new mail",
                             "second check (a message added)")
    period = args.minute_ms / 1000
    check(abs(second - first - period) < 2.0,
          f"the second new mail came {second - first:.1f} s after the first, not one period")
    log(f"  no notification service: new mail twice, {second - first:.2f} s apart")
    e2e.exit_from_tray(program, tray, icon)


def screenshot(args, program, tray):
    os.makedirs(args.out, exist_ok=True)
    path = os.path.join(args.out, "linux-notification.png")
    e2e.first_start_and_typing(program, tray, args)
    e2e.deliver(1)
    wait_notifications(1, args.minute_ms / 1000 * 1.5 + 15)
    window = wait_for("dunst's window", lambda: run(
        "xdotool", "search", "--onlyvisible", "--class", "Dunst", check_status=False).split(), 10)[0]
    time.sleep(0.5)  # drawn after it is mapped
    e2e.grab(path, *e2e.geometry_of(window))
    log(f"  the notification: {path}")
    program.kill()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--minute-ms", type=int, default=60000)
    parser.add_argument("--scenario", choices=["tray", "no-tray", "no-service", "screenshot"],
                        required=True)
    parser.add_argument("--out", help="screenshot: the folder for the picture")
    args = parser.parse_args()
    args.build = "linux"
    e2e.ARGS = args
    needed = ["DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "MOBRIK_DOVECOT_MAILDIR", "MOBRIK_POP3_LOG"]
    if args.scenario != "no-service":
        needed.append("MOBRIK_DUNST_LOG")
    for name in needed:
        check(os.environ.get(name), f"{name} is not set: run inside the fixtures")

    env = dict(os.environ, QT_QPA_PLATFORM="xcb")
    tray = e2e.Tray(e2e.Screen())
    program = e2e.Program(args, env)
    e2e.clear_store(args, env)
    started = time.monotonic()
    try:
        if args.scenario == "tray":
            notifications(args, program, tray, True)
        elif args.scenario == "no-tray":
            notifications(args, program, tray, False)
        elif args.scenario == "no-service":
            no_service(args, program, tray)
        else:
            screenshot(args, program, tray)
    except Failure as failure:
        log(f"FAILED: {failure}")
        shot = os.path.join(tempfile.gettempdir(), "mobrik-e2e-notifications-failure.png")
        subprocess.run(["import", "-window", "root", shot], capture_output=True)
        log(f"  the screen is in {shot}")
        return 1
    finally:
        program.kill()
    log(f"passed in {time.monotonic() - started:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())

"""The new-mail desktop notification: on Linux with a real notification service
(dunst on the private session bus, tests/fixtures/with-dunst.sh), under Wine the
tray icon's balloon on Wine's shell:

notifications: with a tray host: a check that finds new mail shows exactly one
  notification ("Mobrik?", "1 new message(s) on 127.0.0.1" and a line with the
  message's sender and subject, "e2e@localhost: test 1", on Linux with the
  program's desktop entry and icon, category email.arrived); a later check with
  more mail replaces it (one notification, the new text); checks without new mail
  add none.
notifications-no-tray: the same without a tray host.
notifications-no-service: a tray host but no notification service on the bus: the
  checks find new mail as before, on time, and Exit ends the program.
notification-screenshot: the notification as the service draws it, as
  linux-notification.png in --out (linux-notification-de.png in a German session)."""

import os
import re

from harness import (SOURCE, TEST_ACCOUNT, check, connections, deliver, exit_from_tray,
                     first_start_and_typing, geometry_of, grab, log, run, scenario, wait_for,
                     watch_check)

# The package's menu entry: the desktop's notification settings find the program by it.
DESKTOP_FILE = os.path.join(SOURCE, "packaging", "linux", "mobrik.desktop")


def received():
    """Every notification dunst received, in order: dicts of its -print fields."""
    check(os.environ.get("MOBRIK_DUNST_LOG"), "MOBRIK_DUNST_LOG is not set: run in with-dunst.sh")
    notifications, current, key = [], None, None
    with open(os.environ["MOBRIK_DUNST_LOG"], errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            if line == "{":
                current, key = {}, None
            elif line == "}" and current is not None:
                notifications.append(current)
                current = None
            elif current is not None:
                match = re.match(r"\t([^:]+): (.*)$", line)
                if match:
                    key, value = match.group(1), match.group(2)
                    current[key] = value
                elif key is not None:
                    # A value with line breaks (the body's lines) goes on unindented.
                    current[key] += "\n" + line
    for notification in notifications:
        for name, value in notification.items():
            if len(value) >= 2 and value[0] == value[-1] == "'":
                notification[name] = value[1:-1]
    return notifications


def displayed():
    """How many notifications dunst shows now, and how many went to its history."""
    return (int(run("dunstctl", "count", "displayed").strip()),
            int(run("dunstctl", "count", "history").strip()))


def new_mail_text(count, first):
    """The text for count new messages, the first of them delivered as number first:
    the count, then who wrote each (deliver()'s sender and subject), the newest first."""
    lines = [f"{count} new message(s) on {TEST_ACCOUNT['server']}"]
    lines += [f"e2e@localhost: test {n}" for n in range(first + count - 1, first - 1, -1)]
    return "\n".join(lines)


def check_notification(notification, count, first):
    check(os.path.exists(DESKTOP_FILE), f"no {DESKTOP_FILE}")
    wanted = {"summary": "Mobrik?", "body": new_mail_text(count, first),
              "desktop_entry": os.path.splitext(os.path.basename(DESKTOP_FILE))[0],
              "category": "email.arrived", "raw_icon set": "true"}
    for key, value in wanted.items():
        check(notification.get(key) == value,
              f"the notification's {key} is {notification.get(key)!r}, not {value!r}: {notification}")


def wait_notifications(number, timeout):
    return wait_for(f"notification {number}", lambda: len(received()) >= number and received(),
                    timeout)


def notifications(ctx, with_tray):
    program, tray = ctx.program, ctx.tray
    deadline = ctx.period * 1.5 + 15
    if with_tray:
        icon, _ = first_start_and_typing(ctx)
    else:
        check(not tray.icons(), "a tray host runs")
        program.start()
        program.type_form(TEST_ACCOUNT)
        program.keys("Return")
        log("no tray host: the test account typed, Enter")

    deliver(1)
    shown = wait_notifications(1, deadline)
    check(len(shown) == 1, f"{len(shown)} notifications for one new-mail check: {shown}")
    check_notification(shown[0], 1, 1)
    check(displayed() == (1, 0), f"dunst shows {displayed()} (displayed, history), not one")
    first_id = shown[0].get("id")
    log(f"  new mail: one notification, id {first_id}: {shown[0]['summary']!r} "
        f"{shown[0]['body']!r}, desktop entry {shown[0]['desktop_entry']!r}, "
        f"category {shown[0]['category']!r}, the program's icon")
    if with_tray:
        check(tray.state(icon) == "new mail", f"the tray icon is {tray.state(icon)}")

    deliver(2)
    deliver(3)
    shown = wait_notifications(2, deadline)
    check(len(shown) == 2, f"{len(shown)} notifications for two new-mail checks")
    check_notification(shown[1], 2, 2)
    check(shown[1].get("id") == first_id,
          f"the second notification has id {shown[1].get('id')}, not the first's {first_id}")
    check(displayed() == (1, 0), f"dunst shows {displayed()} (displayed, history), not one")
    log(f"  more new mail: {shown[1]['body']!r} replaced the first (id {first_id}); still one shown")

    # The next check finds nothing new; the one after it shows it has ended.
    before = connections()
    wait_for("two more checks", lambda: connections() >= before + 2, ctx.period * 2.5 + 15)
    check(len(received()) == 2, f"a check without new mail notified: {received()[2:]}")
    check(displayed() == (1, 0), f"dunst shows {displayed()} (displayed, history)")
    log("  checks without new mail: no notification; still one shown")

    if with_tray:
        exit_from_tray(ctx, icon)
    else:
        program.activate()
        program.keys("Escape")
        program.wait_end()
        log("  Escape ended the program")


def balloons(ctx, count, first, deadline):
    """Waits until Wine's shell shows one balloon, with the text for count messages."""
    text = new_mail_text(count, first)
    shown = []

    def one_with_text():
        shown[:] = ctx.program.form()["balloons"]
        return shown == [text]
    wait_for(f"one balloon saying {text!r} (shown: {shown})", one_with_text, deadline)
    log(f"  new mail: one balloon on the tray icon, {text!r}")
    return text


def wine_balloons(ctx):
    icon, _ = first_start_and_typing(ctx)
    deadline = ctx.period * 1.5 + 15
    deliver(1)
    balloons(ctx, 1, 1, deadline)
    deliver(2)
    deliver(3)
    second = balloons(ctx, 2, 2, deadline)
    log("  more new mail: the balloon replaced, still one")
    # The next check finds nothing new; the one after it shows it has ended. The
    # shell may have let the balloon expire meanwhile.
    before = connections()
    seen = set()

    def two_more_checks():
        seen.update(ctx.program.form()["balloons"])
        return connections() >= before + 2
    wait_for("two more checks", two_more_checks, ctx.period * 2.5 + 15)
    check(seen <= {second}, f"balloons during checks without new mail: {sorted(seen)}")
    log("  checks without new mail: no other balloon")
    exit_from_tray(ctx, icon)


@scenario("notifications")
def with_tray_host(ctx):
    if ctx.args.build == "wine":
        wine_balloons(ctx)
    else:
        notifications(ctx, True)


@scenario("notifications-no-tray")
def without_tray_host(ctx):
    notifications(ctx, False)


@scenario("notifications-no-service")
def without_service(ctx):
    out = run("dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
              "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
              "string:org.freedesktop.Notifications", check_status=False)
    check("boolean false" in out, f"a notification service runs: {out}")
    icon, hidden_at = first_start_and_typing(ctx)
    deliver(1)
    first = watch_check(ctx, icon, hidden_at, "Enter", "new mail", "first check (1 message)")
    deliver(2)
    second = watch_check(ctx, icon, first, "the first new mail", "new mail",
                         "second check (a message added)")
    check(abs(second - first - ctx.period) < 2.0,
          f"the second new mail came {second - first:.1f} s after the first, not one period")
    log(f"  no notification service: new mail twice, {second - first:.2f} s apart")
    exit_from_tray(ctx, icon)


@scenario("notification-screenshot")
def screenshot(ctx):
    os.makedirs(ctx.args.out, exist_ok=True)
    # In a German session (tests/fixtures/with-german-locale.sh) the German picture.
    german = ctx.env.get("LANG", "").startswith("de_")
    path = os.path.join(ctx.args.out, f"linux-notification{'-de' if german else ''}.png")
    first_start_and_typing(ctx)
    deliver(1)
    wait_notifications(1, ctx.period * 1.5 + 15)
    window = wait_for("dunst's window", lambda: run(
        "xdotool", "search", "--onlyvisible", "--class", "Dunst", check_status=False).split(), 10)[0]
    x, y, width, height = geometry_of(window)
    # Mapped first, drawn then: its white text on the screen.
    wait_for("the notification's text drawn", lambda: sum(
        1 for pixel in ctx.tray.screen.pixels(x, y, width, height) if min(pixel) > 200) > 50, 10)
    grab(path, x, y, width, height)
    log(f"  the notification: {path}")
    ctx.program.kill()

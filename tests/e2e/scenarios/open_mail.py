"""One click to read: on Linux with dunst, a test mail program set as the mailto
handler in the test's own XDG folders (with-keyring.sh's), no "Open mail with":

open-mail: a check finds new mail; dunst's default action on the notification
  (`dunstctl action 0`, as the user's click) starts the mail program within 1 s,
  with no address, and the tray icon goes back to idle; the next new mail shows
  the new-mail icon again, and the tray menu's "Open Mail" starts the program again
  and sets the icon back to idle.
  Under Wine: the user's Clients\\Mail default is Wine's reg.exe, whose open command
  writes a value the test then reads; the tray menu's "Open Mail" runs it (with its
  arguments, no shell) and sets the icon back to idle. (Wine's shell draws the
  balloon as a tooltip and sends no NIN_BALLOONUSERCLICK: its click is tested on
  the tray icon's message, tests/tray.)"""

import os
import time

from harness import (check, deliver, exit_from_tray, first_start_and_typing, log, run,
                     scenario, tray_menu, wait_for, TRAY_DRIVER)
from scenarios.notifications import received, wait_notifications

DESKTOP_ID = "mobrik-e2e-mail.desktop"


def install_mail_program():
    """The test's mail program: it notes each start, its arguments and token."""
    data, config = os.environ["XDG_DATA_HOME"], os.environ["XDG_CONFIG_HOME"]
    started = os.path.join(data, "mail-program-started")
    script = os.path.join(data, "mail-program.py")
    with open(script, "w") as f:
        f.write("import os, sys\n"
                f"with open({started!r}, 'a') as out:\n"
                "    out.write(repr(sys.argv[1:]) + ' ' + "
                "os.environ.get('XDG_ACTIVATION_TOKEN', '-') + '\\n')\n")
    os.makedirs(os.path.join(data, "applications"), exist_ok=True)
    with open(os.path.join(data, "applications", DESKTOP_ID), "w") as f:
        f.write("[Desktop Entry]\nType=Application\nName=Mobrik E2E Mail\n"
                f"Exec=/usr/bin/python3 {script} %u\n"
                "MimeType=x-scheme-handler/mailto;\n")
    with open(os.path.join(config, "mimeapps.list"), "w") as f:
        f.write(f"[Default Applications]\nx-scheme-handler/mailto={DESKTOP_ID}\n")
    return started


def starts(started):
    if not os.path.exists(started):
        return []
    with open(started) as f:
        return f.read().splitlines()


def open_mail_item(ctx, icon):
    width, height, x, y = tray_menu(ctx, icon)
    # Show/Hide, Check Now, Open Mail, a separator and Exit: Open Mail ends just
    # above the middle of the lower half.
    run(TRAY_DRIVER, "click", "1", str(x + width // 2), str(y + height * 9 // 16))


WINE_MARK = r"HKCU\Software\Mobrik E2E"


def wine_open_mail(ctx):
    """The end-to-end tests share one prefix: the mark and the default go again at
    the end, and a mark of an earlier run at the start."""
    env = ctx.env
    clients = r"HKCU\Software\Clients\Mail"

    def forget():
        for key in (WINE_MARK, clients):
            run("wine", "reg", "delete", key, "/f", env=env, check_status=False)

    def opened():
        out = run("wine", "reg", "query", WINE_MARK, "/v", "opened", env=env, check_status=False)
        return "by Open Mail" in out

    forget()
    try:
        run("wine", "reg", "add", clients, "/ve", "/d", "Mobrik E2E Mail", "/f", env=env)
        run("wine", "reg", "add", clients + r"\Mobrik E2E Mail\shell\open\command", "/ve",
            "/d", f'reg.exe add "{WINE_MARK}" /v opened /d "by Open Mail" /f', "/f", env=env)
        check(not opened(), "the mark is there before Open Mail")
        icon, _ = first_start_and_typing(ctx)
        deliver(1)
        wait_for("the new-mail icon", lambda: ctx.tray.state(icon) == "new mail",
                 ctx.period * 1.5 + 15)
        open_mail_item(ctx, icon)
        wait_for("the mail program (reg.exe) to run", opened, 20)
        wait_for("the idle icon", lambda: ctx.tray.state(icon) == "idle", 5)
        log("  the tray menu's Open Mail ran the user's Clients\\Mail default; the icon is idle")
        exit_from_tray(ctx, icon)
    finally:
        forget()


@scenario("open-mail")
def open_mail(ctx):
    if ctx.args.build == "wine":
        wine_open_mail(ctx)
        return
    started = install_mail_program()
    icon, _ = first_start_and_typing(ctx)
    deadline = ctx.period * 1.5 + 15

    deliver(1)
    wait_notifications(1, deadline)
    wait_for("the new-mail icon", lambda: ctx.tray.state(icon) == "new mail", 10)
    log(f"  new mail: the notification {received()[0].get('body')!r}, the new-mail icon")
    clicked = time.monotonic()
    run("dunstctl", "action", "0")
    wait_for("the mail program to start", lambda: starts(started), 5)
    took = time.monotonic() - clicked
    check(took <= 1.0, f"the mail program started {took:.2f} s after the click, not within 1 s")
    check(starts(started)[0].startswith("[] "),
          f"the mail program got an address: {starts(started)[0]}")
    log(f"  the notification's default action started the mail program {took:.2f} s later "
        f"({starts(started)[0]})")
    wait_for("the idle icon", lambda: ctx.tray.state(icon) == "idle", 5)
    log("  the tray icon is idle again")

    deliver(2)
    wait_for("the new-mail icon again", lambda: ctx.tray.state(icon) == "new mail", deadline)
    open_mail_item(ctx, icon)
    wait_for("the mail program's second start", lambda: len(starts(started)) == 2, 5)
    wait_for("the idle icon", lambda: ctx.tray.state(icon) == "idle", 5)
    log("  the tray menu's Open Mail started it again; the icon is idle")
    exit_from_tray(ctx, icon)

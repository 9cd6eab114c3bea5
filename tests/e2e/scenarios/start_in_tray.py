"""start-in-tray: the start at login, with the option the autostart entries give
(--tray on Linux, /tray on Windows). With nothing stored the form opens as at
every start, and Escape ends it. With an account stored as Exit stores it
(mobrik-demo-account), the window never shows: the icon docks, and the first check comes about
15 s after the start (the release program: its one-minute period would come far
later), finding the message delivered meanwhile. Under Wine the shell then forgets
the icon and broadcasts its restart ("TaskbarCreated"): the icon docks again with
the image it had, and its menu still works."""

import time

import subprocess

from harness import (DEFAULTS, PASSWORD, USER, check, connections, deliver, describe,
                     exit_from_tray, log, run, scenario, wait_for)

OPTION = {"linux": "--tray", "wine": "/tray"}
FIRST_CHECK_S = 15.0


@scenario("start-in-tray")
def start_in_tray(ctx):
    args, program, tray = ctx.args, ctx.program, ctx.tray
    option = OPTION[args.build]

    program.start(option)
    program.wait_fields(DEFAULTS, "the defaults")
    tray.icon()
    program.keys("Escape")
    program.wait_end()
    log(f"{option} with nothing stored: the form opened with the defaults; Escape ended it")

    store = [args.store_account] if args.build == "linux" else ["wine", args.store_account]
    stored = subprocess.run([*store, "127.0.0.1", USER, "1"], input=PASSWORD + "\n", text=True,
                            env=ctx.env, capture_output=True)
    check(stored.returncode == 0, f"the account was not stored: {stored.stderr.strip()}")

    deliver(1)
    before = connections()
    program.start(option, window=False)
    icon = tray.icon()
    log(f"{option} with the account stored: the tray icon docked "
        f"{time.monotonic() - program.started:.1f} s after the start")
    seen = []
    connected = None
    while True:
        now = time.monotonic() - program.started
        check(program.find_window() is None, f"the window showed {now:.1f} s after the start")
        state = tray.state(icon)
        if not seen or seen[-1][1] != state:
            seen.append((now, state))
        if connected is None and connections() > before:
            connected = now
        if connected is not None and state == "new mail":
            break
        check(now < FIRST_CHECK_S + 30, f"no check found the new message: {describe(seen)}")
        time.sleep(0.1)
    check(FIRST_CHECK_S - 1 <= connected <= FIRST_CHECK_S + 10,
          f"the first check came {connected:.1f} s after the start")
    log(f"  the window never showed; the first check came {connected:.1f} s after the "
        f"start and showed new mail; frames {describe(seen)}")

    if args.build == "wine" and args.shell_restart:
        restart = ["wine", args.shell_restart]
        run(*restart, "forget", env=ctx.env)
        wait_for("the icon to leave the tray", lambda: not tray.icons(), 10)
        run(*restart, "broadcast", env=ctx.env)
        docked = time.monotonic()
        # The tray lays a docked icon out after it maps it: its place and image are
        # read afresh until they show the new mail, or the deadline passes.
        seen = []
        while True:
            icon = tray.icon()
            state = tray.state(icon)
            now = time.monotonic() - docked
            if not seen or seen[-1][1] != state:
                seen.append((now, state))
            if state == "new mail" or now > 10:
                break
            time.sleep(0.1)
        check(state == "new mail",
              f"after the shell's restart the icon shows {state}: frames {describe(seen)}")
        log("  the shell forgot the icon and broadcast TaskbarCreated: it docked again, "
            f"showing new mail; frames {describe(seen)}")
    exit_from_tray(ctx, icon)

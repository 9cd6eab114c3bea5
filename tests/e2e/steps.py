"""A scenario's run and the steps that scenarios share."""

import re
import time

from basics import TRAY_DRIVER, Failure, check, log, run, wait_for
from mail_server import PASSWORD, USER, connections
from program import DEFAULTS
from screen import find_window, geometry_of, mapped_top_windows, new_popup


REVERT_S = 3.5
ANIMATION_S = 1.0


class Context:
    """One run of a scenario: its arguments, the environment the program runs in,
    the program, the tray, the sound recording."""

    def __init__(self, args, env, program, tray, recorder):
        self.args = args
        self.env = env
        self.program = program
        self.tray = tray
        self.recorder = recorder
        self.connections_before_enter = 0
        self.menu_after = None

    @property
    def period(self):
        """One check period (a minute of the program's clock) in seconds."""
        return self.args.minute_ms / 1000


SCENARIOS = {}


def scenario(name):
    """Registers a scenario function for --scenario name."""
    def register(function):
        SCENARIOS[name] = function
        return function
    return register


TEST_ACCOUNT = {"minutes": "1", "server": "127.0.0.1", "user": USER, "password": PASSWORD}


def first_start_and_typing(ctx, account=TEST_ACCOUNT):
    """The first start: the defaults and the idle icon; account (the test account
    unless told) typed and Enter. The tray icon and the time Enter hid the window."""
    program, tray = ctx.program, ctx.tray
    program.start()
    log(f"start: the window shows {program.shown_after:.1f} s after the program started")
    values = program.wait_fields(DEFAULTS, "the defaults")
    icon = tray.icon()
    check(tray.state(icon) == "idle", f"the tray icon is {tray.state(icon)}, not idle")
    log(f"  the form shows the defaults {values}; the tray icon is idle")

    program.type_form(account)
    # Hide and Check checks at once: its connection may come before a scenario looks.
    ctx.connections_before_enter = connections()
    program.keys("Return")
    hidden_at = time.monotonic()
    wait_for("the window to hide", lambda: not program.visible(), 10)
    log("  typed 1 minute, 127.0.0.1, the user and the password; Enter hid the window")
    return icon, hidden_at


def watch_check(ctx, icon, since, since_what, expect, label, before=None):
    """Waits through one check, seen by its connection to the mailbox (one more than
    before, or than now): the icon shows the checking animation, then expect. The
    time expect appeared."""
    tray = ctx.tray
    if before is None:
        before = connections()
    start = time.monotonic()
    seen = []
    connected_at = None
    longest_look = 0.0  # the longest time one look at the tray took
    while True:
        looked = time.monotonic()
        state = tray.state(icon)
        now = time.monotonic() - start
        longest_look = max(longest_look, time.monotonic() - looked)
        if not seen or seen[-1][1] != state:
            seen.append((now, state))
        if connected_at is None and connections() > before:
            connected_at = now
        # The connection comes as the animation begins: expect counts once the
        # animation was seen, or once it must be over (a look may miss its frames).
        if state == expect and connected_at is not None and (
                any(s == "checking" for _, s in seen) or now - connected_at > ANIMATION_S + 0.5):
            break
        if now > ctx.period * 1.5 + 15:
            raise Failure(f"{label}: no check ended with {expect}: {describe(seen)}")
        time.sleep(0.02)
    # The icon may still show expect from the check before.
    result_at = max(seen[-1][0], connected_at)
    checking = [t for t, s in seen if s == "checking"]
    if not checking and longest_look > ANIMATION_S / 2:
        # A machine so loaded that one look at the tray takes longer than half the
        # animation may miss all its frames: the check is seen by its connection.
        log(f"  {label}: the animation fell between looks ({longest_look:.2f} s a look)")
        checking = [connected_at]
    check(bool(checking), f"{label}: no checking animation: {describe(seen)}")
    first_checking = checking[0]
    log(f"  {label}: checking {start + first_checking - since:.2f} s after {since_what}, "
        f"{expect} {result_at - first_checking:.2f} s later; frames {describe(seen)}")
    return start + result_at


def describe(seen):
    return " > ".join(f"{s}@{t:.2f}" for t, s in seen)


def tray_menu(ctx, icon, attempts=3):
    """Opens the tray icon's menu with a right-click: its (width, height, x, y).
    A click that opened nothing is given again, as a user would: a grab that
    another program (the keyring's prompt, say) has just let go may still eat it.
    ctx.menu_after: how long the menu took from the right-click that opened it."""
    for attempt in range(1, attempts + 1):
        before = mapped_top_windows()
        clicked = time.monotonic()
        ctx.tray.click(icon, 3)
        try:
            if ctx.args.build == "wine":
                # A new-mail balloon may map at the same moment as the menu: Wine's
                # reader tells the menu by its class.
                menus = wait_for("the tray menu", lambda: ctx.program.form().get("menus"), 5)
                x, y, width, height = menus[0]
                menu = (width, height, x, y)
            else:
                menu = wait_for("the tray menu", lambda: new_popup(before), 5)[0]
        except Failure:
            log(f"  the right-click on the tray icon opened no menu in "
                f"{time.monotonic() - clicked:.1f} s; the program's threads:")
            log(re.sub(r"(?m)^", "    ", ctx.program.threads()))
            if attempt == attempts:
                raise
            log(f"  again ({attempt + 1})")
            continue
        ctx.menu_after = time.monotonic() - clicked
        return menu


def exit_from_tray(ctx, icon):
    program, tray = ctx.program, ctx.tray
    width, height, x, y = tray_menu(ctx, icon)
    # Show/Hide, Check Now, Open Mail, a separator and Exit: the lowest eighth is Exit.
    run(TRAY_DRIVER, "click", "1", str(x + width // 2), str(y + height * 7 // 8))
    chosen = time.monotonic()
    ended = program.wait_end()
    log(f"  Exit from the tray menu ended the program {ended - chosen:.2f} s later "
        f"(exit status {program.process.returncode})")
    wait_for("the tray icon to go", lambda: not tray.icons(), 10)
    log("  the tray icon is gone")


ABOUT_TITLE = r"^About Mobrik$"


def open_about(ctx, title=ABOUT_TITLE, key=None):
    """The About item of the window's menu opens the About box (its title that of
    the program's language); OK ends it and the main window is as it was. Under
    Wine the item is reached by its access key when given, else as the system menu's
    last item (the English "&About Mobrik..." shares its key with Wine's own "About
    Wine")."""
    program = ctx.program
    before = mapped_top_windows()
    if ctx.args.build == "linux":
        # The window's context menu: a right-click on the form's background.
        x, y, width, height = geometry_of(program.window)
        run(TRAY_DRIVER, "click", "3", str(x + 6), str(y + height // 2))
        menu = wait_for("the window's context menu", lambda: new_popup(before), 10)[0]
        run(TRAY_DRIVER, "click", "1", str(menu[2] + menu[0] // 2), str(menu[3] + menu[1] // 2))
        how = "a right-click on the form and its one item"
    else:
        program.keys("alt+space")
        wait_for("the system menu", lambda: new_popup(before), 10)
        if key:
            program.keys(key)
            how = f"the system menu (Alt+Space) and its access key {key}"
        else:
            program.keys("End", "Return")
            how = "the system menu (Alt+Space) and its last item"
    about = wait_for("the About box", lambda: find_window(title), 10)
    program.activate(about, run("xdotool", "getwindowname", about).strip())
    program.keys("Return")
    wait_for("the About box to close", lambda: "IsViewable" not in run(
        "xwininfo", "-id", about, check_status=False), 10)
    check(program.visible(), "the main window went with the About box")
    log(f"  the About box opened from {how}, and Enter on its OK button closed it")
    program.activate()

"""german: the program started in a German session (tests/fixtures/with-german-locale.sh)
speaks German: the window menu's "Inf&o über Mobrik..." (its access key o) opens
"Info über Mobrik"; a wrong password's box is "'Mobrik?' Verbindungsfehler". Exit
from the tray menu."""

from harness import (DEFAULTS, PASSWORD, TEST_ACCOUNT, exit_from_tray, log, open_about, run,
                     scenario, wait_for)

ABOUT_TITLE_DE = r"^Info .+ber Mobrik$"
BOX_TITLE_DE = r"^'Mobrik\?' Verbindungsfehler$"


@scenario("german")
def german(ctx):
    program, tray = ctx.program, ctx.tray
    program.start()
    program.wait_fields(DEFAULTS, "the defaults")
    icon = tray.icon()
    open_about(ctx, ABOUT_TITLE_DE, "o")
    program.type_form(dict(TEST_ACCOUNT, password="wrong" + PASSWORD))
    program.keys("Return")
    wait_for("the window to hide", lambda: not program.visible(), 10)
    box = wait_for("the check's error box, in German", lambda: run(
        "xdotool", "search", "--onlyvisible", "--name", BOX_TITLE_DE,
        check_status=False).split(), 20)[0]
    title = run("xdotool", "getwindowname", box).strip()
    log(f"  the wrong password's box is {title!r}")
    program.activate(box, title)
    program.keys("Return")
    wait_for("the box to close", lambda: not run(
        "xdotool", "search", "--onlyvisible", "--name", BOX_TITLE_DE,
        check_status=False).split(), 10)
    exit_from_tray(ctx, icon)

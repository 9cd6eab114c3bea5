"""no-tray: no tray host runs; Hide and Check leaves the window within reach
(minimized where a window manager can minimize, else in place), and the checks
run all the same."""

import time

from harness import TEST_ACCOUNT, check, connections, log, scenario, wait_for


@scenario("no-tray")
def no_tray(ctx):
    program, tray = ctx.program, ctx.tray
    check(not tray.icons(), "a tray host runs")
    program.start()
    program.type_form(TEST_ACCOUNT)
    before = connections()
    program.keys("Return")
    entered = time.monotonic()
    # The check that Enter started has begun, so Hide and Check has done all it does
    # to the window.
    wait_for("a check", lambda: connections() > before, ctx.period * 1.5 + 10)
    log(f"no tray host: the check ran {time.monotonic() - entered:.2f} s after Enter")
    check(program.visible(), "Hide and Check hid the window with no tray icon to bring it back")
    log("  Enter left the window on the screen")
    program.activate()
    program.keys("Escape")
    program.wait_end()
    log("  Escape ended the program")

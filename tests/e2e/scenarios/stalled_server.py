"""stalled-server: a server that greets and then never answers USER. Hide and Check
checks at once; while that check waits on the server, the tray icon's menu opens at
a right-click, its Show/Hide shows the window, a field typed meanwhile is kept, and
Exit ends the program within a second, with the typed settings saved."""

import time

from harness import (PASSWORD, TRAY_DRIVER, USER, StallingServer, check, check_saved,
                     first_start_and_typing, log, run, scenario, tray_menu, wait_for)

# What a user waits for before calling a program frozen.
MENU_WITHIN_S = 0.5
SHOWN_WITHIN_S = 0.5
EXIT_WITHIN_S = 1.0
FIRST_CHECK_WITHIN_S = 2.0


@scenario("stalled-server")
def stalled_server(ctx):
    program, tray, args, env = ctx.program, ctx.tray, ctx.args, ctx.env
    server = StallingServer()
    try:
        address = f"127.0.0.1:{server.port}"
        account = {"minutes": "1", "server": address, "user": USER, "password": PASSWORD}
        icon, hidden_at = first_start_and_typing(ctx, account)
        wait_for("the first check's USER at the stalling server", lambda: server.user_at,
                 FIRST_CHECK_WITHIN_S + 3)
        first_at = server.user_at[0] - hidden_at
        check(first_at < FIRST_CHECK_WITHIN_S,
              f"the first check reached USER {first_at:.2f} s after Hide and Check")
        log(f"  Hide and Check checked at once: USER {first_at:.2f} s after Enter; "
            "the server now answers nothing")

        # The menu while the check waits.
        # A click that another program's grab ate is given again, as a user would; a
        # window that answers at once opens the menu within the bound of that click.
        width, height, x, y = tray_menu(ctx, icon)
        menu_after = ctx.menu_after
        check(menu_after < MENU_WITHIN_S,
              f"the tray menu opened {menu_after:.2f} s after the right-click")
        log(f"  during the check the tray menu opened {menu_after:.2f} s after the right-click")

        # Show/Hide, the menu's first item, shows the hidden window.
        run(TRAY_DRIVER, "click", "1", str(x + width // 2), str(y + height // 8))
        chosen = time.monotonic()
        wait_for("the window to show", program.visible, 5, 0.02)
        shown_after = time.monotonic() - chosen
        check(shown_after < SHOWN_WITHIN_S, f"Show/Hide showed the window after {shown_after:.2f} s")
        log(f"  Show/Hide showed the window {shown_after:.2f} s later")

        program.activate()
        program.type_form({"minutes": "7"})
        log("  typed 7 minutes while the check still waits")
        check(len(server.user_at) == 1, f"{len(server.user_at)} checks reached USER")
        stalled_for = time.monotonic() - server.user_at[0]
        check(stalled_for < 14, f"the scenario took {stalled_for:.1f} s: the check's 15 s "
              "step would end before Exit")

        width, height, x, y = tray_menu(ctx, icon)
        run(TRAY_DRIVER, "click", "1", str(x + width // 2), str(y + height * 7 // 8))
        chosen = time.monotonic()
        ended = program.wait_end(10)
        exit_after = ended - chosen
        check(exit_after < EXIT_WITHIN_S, f"Exit ended the program after {exit_after:.2f} s")
        log(f"  Exit, {stalled_for:.1f} s into the stalled check, ended the program "
            f"{exit_after:.2f} s later (exit status {program.process.returncode})")
        wait_for("the tray icon to go", lambda: not tray.icons(), 10)
        check_saved(args, env, address, USER, 7, 1)
        log("  the typed settings are saved")
    finally:
        server.close()

"""full: first start shows the defaults and the idle icon; server, user, password
and 1 minute typed; Enter hides and checks at once; checks find new mail (sound heard), new mail
again after a message was added, a click on the icon (seen: idle), then no new mail
and idle 3.5 s later; the tray
menu's Exit saves the five values and ends the program, its icon gone; the store
is checked (the password not in it); the next start shows the saved values and
logs in with the saved password and finds nothing new (the messages of before were
seen by the last run); Escape ends it without saving."""

import time

from harness import (REVERT_S, USER, check, check_saved, connections, deliver, exit_from_tray,
                     first_start_and_typing, log, open_about, scenario, store_bytes,
                     wait_for, watch_check)


@scenario("full")
def full(ctx):
    args, env, program, tray, recorder = ctx.args, ctx.env, ctx.program, ctx.tray, ctx.recorder
    deliver(1)
    icon, hidden_at = first_start_and_typing(ctx)
    new_mail_1 = watch_check(ctx, icon, hidden_at, "Enter", "new mail", "first check (1 message)",
                             before=ctx.connections_before_enter)
    deliver(2)
    new_mail_2 = watch_check(ctx, icon, new_mail_1, "the first new mail", "new mail",
                             "second check (a message added)")
    # New mail stays until seen: a single click on the icon is seeing it.
    tray.click(icon, 1, 1)
    wait_for("the icon to go idle after a click", lambda: tray.state(icon) == "idle", 5)
    log("  a click on the tray icon: the new mail seen, the icon idle")
    red_at = watch_check(ctx, icon, new_mail_2, "the second new mail", "no new mail",
                         "third check (nothing added)")
    start, seen = tray.watch(icon, {"idle"}, REVERT_S + 5)
    idle_at = start + seen[-1][0]
    log(f"  idle again {idle_at - red_at:.2f} s after the no-new-mail icon")
    check(abs(idle_at - red_at - REVERT_S) < 0.8, f"idle after {idle_at - red_at:.2f} s, not 3.5 s")

    # Both chimes play to their end before Exit ends the program.
    recorder.wait_sounds(2, 10)
    exit_from_tray(ctx, icon)
    check_saved(args, env, "127.0.0.1", USER, 1, 1)
    log("  the five values are stored; the password only in its protected form")

    sounds = recorder.sounds()
    if sounds is not None:
        log(f"  sounds heard: {[(round(b, 2), round(l, 2)) for b, l in sounds]} "
            "(start and length in seconds)")
        check(len(sounds) == 2, f"{len(sounds)} sounds for two new-mail checks")
        for begin, length in sounds:
            check(1.0 < length < 2.0, f"a sound of {length:.2f} s")
        # The recording's own clock starts when the stream does: compare the gaps.
        heard_gap = sounds[1][0] - sounds[0][0]
        shown_gap = new_mail_2 - new_mail_1
        check(abs(heard_gap - shown_gap) < 0.5,
              f"sounds {heard_gap:.2f} s apart, the new-mail icons {shown_gap:.2f} s")

    # The next start: the saved values, and the saved password logs in.
    saved = store_bytes(args, env)
    program.start()
    expected = {"minutes": "1", "server": "127.0.0.1", "user": USER}
    values = program.wait_fields(expected, "the saved values")
    log(f"next start: the form shows the saved values {values}")
    open_about(ctx)
    # Wine draws the window's frame itself and takes Alt+F4 as the system menu's
    # Close; Xvfb has no window manager to do that for the Linux build.
    close = "alt+F4" if args.build == "wine" else "Return"
    before = connections()
    program.keys(close)
    hidden_at = time.monotonic()
    wait_for("the window to hide", lambda: not program.visible(), 10)
    log(f"  {close} hid the window into the tray")
    icon = tray.icon()
    # What the last check saw was kept: the messages of before are not new again.
    watch_check(ctx, icon, hidden_at, close, "no new mail", "first check with the saved password",
                before=before)
    log("  after the restart the two messages of before are not new mail")
    # Show/Hide: a double-click on the tray icon shows the window again.
    tray.click(icon, 1, 2)
    wait_for("the window to come back", program.visible, 10)
    log("  a double-click on the tray icon showed the window")
    # An edit, then Escape: the program ends and the edit is lost.
    program.activate()
    program.focus_on("server")
    program.replace("server", "edited.invalid")
    program.keys("Escape")
    escaped = time.monotonic()
    program.wait_end()
    log(f"  Escape ended the program {time.monotonic() - escaped:.2f} s later")
    check(store_bytes(args, env) == saved, "Escape changed the store")
    check(not tray.icons(), "the tray icon stayed after Escape")
    log("  the store is unchanged, the tray icon gone")

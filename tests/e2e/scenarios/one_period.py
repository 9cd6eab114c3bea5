"""one-period: the first start and typing; Hide and Check checks at once (an empty
mailbox: no new mail), then one real period (the release program's minute) to the
next check, which finds the message delivered meanwhile; Exit."""

from harness import (ANIMATION_S, USER, check, check_saved, deliver, exit_from_tray,
                     first_start_and_typing, log, scenario, watch_check)


@scenario("one-period")
def one_period(ctx):
    args, env, recorder = ctx.args, ctx.env, ctx.recorder
    icon, hidden_at = first_start_and_typing(ctx)
    checked = watch_check(ctx, icon, hidden_at, "Enter", "no new mail", "first check (empty)",
                          before=ctx.connections_before_enter)
    check(checked - hidden_at < ANIMATION_S + 2.0,
          f"the first check ended {checked - hidden_at:.1f} s after Hide and Check")
    deliver(1)
    new_mail = watch_check(ctx, icon, hidden_at, "Enter", "new mail", "second check (1 message)")
    period = new_mail - hidden_at - ANIMATION_S
    check(abs(period - ctx.period) < 2.0,
          f"the second check came {period:.1f} s after Hide and Check, not one minute")
    # The sound plays to its end before the program ends.
    recorder.wait_sounds(1, 10)
    exit_from_tray(ctx, icon)
    check_saved(args, env, "127.0.0.1", USER, 1, 1)
    log("  the five values are stored; the password only in its protected form")
    sounds = recorder.sounds()
    if sounds is not None:
        log(f"  sounds heard: {[(round(b, 2), round(l, 2)) for b, l in sounds]}")
        check(len(sounds) == 1, f"{len(sounds)} sounds for one new-mail check")
        check(1.0 < sounds[0][1] < 2.0, f"a sound of {sounds[0][1]:.2f} s")

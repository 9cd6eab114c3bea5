"""one-period: the first start and typing, then one real period to new mail
(the release program's minute), and Exit."""

from harness import (ANIMATION_S, USER, check, check_saved, deliver, exit_from_tray,
                     first_start_and_typing, log, scenario, watch_check)


@scenario("one-period")
def one_period(ctx):
    args, env, recorder = ctx.args, ctx.env, ctx.recorder
    icon, hidden_at = first_start_and_typing(ctx)
    deliver(1)
    new_mail = watch_check(ctx, icon, hidden_at, "Enter", "new mail", "first check (1 message)")
    period = new_mail - hidden_at - ANIMATION_S
    check(abs(period - ctx.period) < 2.0,
          f"the first check came after {period:.1f} s, not one minute")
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

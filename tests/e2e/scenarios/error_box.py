"""error-box: a wrong password and 1 minute, Hide and Check, which checks at once; the
check's error box "'Mobrik?' Connection Error" is kept open for longer than a
period, so that the timer comes due while it is open; those ticks are dropped.
Closed with Enter, it does not come back at once: the next check comes at the
timer's next tick, and as it fails as the first did, it shows no box (a failure is
told once). Never more than one box is open. Exit from the tray menu."""

import time

from harness import (ANIMATION_S, PASSWORD, TEST_ACCOUNT, Failure, check, connections,
                     exit_from_tray, first_start_and_typing, log, run, scenario, wait_for)

BOX_TITLE = r"^'Mobrik\?' Connection Error"
# How long past a tick that came due while the box was open the user closes it: the
# next tick is then most of a period away, a check run on the close right after it.
CLOSE_AFTER_TICK_S = 0.5
# Beyond the next tick: the animation, the failed login and the box coming up.
NEXT_BOX_MARGIN_S = 2.5
# How far from the timer's next tick the icon may be seen to start its animation.
NEXT_TICK_TOLERANCE_S = 1.0


def boxes():
    out = run("xdotool", "search", "--onlyvisible", "--name", BOX_TITLE, check_status=False)
    return out.split()


class Watch:
    """Polls the screen and the mailbox's log: fails as soon as two boxes are open;
    keeps when each check began (the icon turning to its checking frames) and how
    many connections the applet made."""

    def __init__(self, ctx, icon, connections_before):
        self.ctx = ctx
        self.icon = icon
        self.ticks = []
        self.state = None
        self.first_connections = connections_before

    def poll(self):
        open_boxes = boxes()
        check(len(open_boxes) <= 1, f"{len(open_boxes)} error boxes open at once: {open_boxes}")
        now = time.monotonic()
        state = self.ctx.tray.state(self.icon)
        # The animation turns the icon to checking and back twice within a second,
        # and it stays checking while the box is open; ticks are a period apart.
        if (state == "checking" and self.state != "checking"
                and (not self.ticks or now - self.ticks[-1] > 2 * ANIMATION_S)):
            self.ticks.append(now)
        self.state = state
        return open_boxes

    def checks(self):
        return connections() - self.first_connections

    def until(self, what, predicate, deadline):
        """Polls until predicate(open boxes) holds: the boxes then; fails past deadline."""
        def holds():
            open_boxes = self.poll()
            return [open_boxes] if predicate(open_boxes) else None
        return wait_for(what, holds, deadline - time.monotonic(), 0.05)[0]

    def through(self, until, no_box_since=None):
        """Polls until the time until (which decides nothing: the boxes are watched
        on); with no_box_since, fails as soon as a box is open."""
        while time.monotonic() < until:
            open_boxes = self.poll()
            check(no_box_since is None or not open_boxes,
                  f"an error box opened {time.monotonic() - (no_box_since or 0):.2f} s after "
                  f"the one before closed (checks began {self.since(no_box_since)} s after it)")
            time.sleep(0.05)

    def since(self, moment):
        return [round(t - moment, 2) for t in self.ticks] if moment else []


def close_box(ctx, watch, box):
    """Enter on the box's OK button, as a user closes it: the time it was gone."""
    ctx.program.keys("Return")
    watch.until("the error box to close after Enter", lambda open_boxes: box not in open_boxes,
                time.monotonic() + 10)
    return time.monotonic()


@scenario("error-box")
def error_box(ctx):
    program, period = ctx.program, ctx.period
    before = connections()
    icon, hidden_at = first_start_and_typing(ctx, dict(TEST_ACCOUNT, password="wrong" + PASSWORD))
    watch = Watch(ctx, icon, before)

    box = watch.until("the first check's error box", lambda open_boxes: open_boxes,
                      hidden_at + 15)[0]
    opened_at = time.monotonic()
    title = run("xdotool", "getwindowname", box).strip()
    log(f"  Hide and Check checked at once: the box {title!r} opened "
        f"{opened_at - hidden_at:.2f} s after Enter")
    program.activate(box, title)

    # Closed just past the tick two periods on (or a later one, should the box have
    # been slow to take the focus): the ticks before it come due while it is open.
    close_at = hidden_at + 2 * period + CLOSE_AFTER_TICK_S
    while close_at < time.monotonic() + 0.2:
        close_at += period
    next_tick = close_at - CLOSE_AFTER_TICK_S + period
    check(close_at - opened_at > period, "the box would be open for less than a period")
    watch.through(close_at)
    check(watch.checks() == 1, f"{watch.checks()} connections while one box is open")
    closed_at = close_box(ctx, watch, box)
    log(f"  kept open {closed_at - opened_at:.2f} s, past the ticks due meanwhile; Enter closed it")

    # A tick delivered by the box's loop and set aside would run at once. Dropped,
    # the next check comes at the timer's next tick; failing as before, it is not
    # told again: no box at all, through that check and past it.
    quiet_until = next_tick + NEXT_BOX_MARGIN_S + ANIMATION_S
    watch.through(quiet_until, no_box_since=closed_at)
    check(watch.checks() == 2, f"{watch.checks()} connections for two checks "
          f"(checks began {watch.since(closed_at)} s after the close)")
    check(watch.ticks and abs(watch.ticks[-1] - next_tick) < NEXT_TICK_TOLERANCE_S,
          f"the second check began {watch.since(closed_at)} s after the close, "
          f"the timer's next tick was due {next_tick - closed_at:.2f} s after it")
    log(f"  the next check began {watch.ticks[-1] - next_tick:+.2f} s from the timer's next "
        f"tick and failed as the first: no box for {quiet_until - closed_at:.1f} s after the close")
    exit_from_tray(ctx, icon)

"""offline: the machine has only its loopback (the test's private network) and the
server is a name that the test's hosts file points at the mailbox on 127.0.0.1, so
that the program cannot tell it is local. Hide and Check while offline makes no
connection and shows no box. A link with a default route comes up: on Linux the
network's return brings a check within 5 s (under Wine, which never reports it,
the tray menu's Check Now checks at once). The route goes again: Check Now makes
no connection. Exit."""

import time

from harness import (PASSWORD, TRAY_DRIVER, USER, check, connections, exit_from_tray,
                     first_start_and_typing, find_window, log, run, scenario, tray_menu,
                     wait_for)

SERVER = "pop.mobrik.test"  # tests/e2e/with-hosts.sh points it at 127.0.0.1
BOX_TITLE = r"^'Mobrik\?' Connection Error"
BACK_WITHIN_S = 5.0
QUIET_S = 3.0


def link_up():
    """A veth pair with an address and a default route: what GLib calls a full network."""
    run("ip", "link", "add", "mobrik0", "type", "veth", "peer", "name", "mobrik1")
    run("ip", "addr", "add", "10.213.0.1/24", "dev", "mobrik0")
    run("ip", "link", "set", "mobrik0", "up")
    run("ip", "link", "set", "mobrik1", "up")
    run("ip", "route", "add", "default", "via", "10.213.0.2")


def route_gone():
    run("ip", "route", "del", "default")


def check_now(ctx, icon):
    """The tray menu's second item."""
    width, height, x, y = tray_menu(ctx, icon)
    run(TRAY_DRIVER, "click", "1", str(x + width // 2), str(y + height * 3 // 8))
    return time.monotonic()


def quiet(what, before, seconds):
    """No connection and no box for that long."""
    until = time.monotonic() + seconds
    while time.monotonic() < until:
        check(connections() == before, f"{what}: a connection while offline")
        check(not find_window(BOX_TITLE), f"{what}: an error box while offline")
        time.sleep(0.05)


@scenario("offline")
def offline(ctx):
    wine = ctx.args.build == "wine"
    account = {"minutes": "1", "server": SERVER, "user": USER, "password": PASSWORD}
    icon, hidden_at = first_start_and_typing(ctx, account)
    before = ctx.connections_before_enter
    quiet("Hide and Check", before, QUIET_S)
    log(f"  offline: Hide and Check made no connection and showed no box for {QUIET_S:.0f} s")

    link_up()
    up_at = time.monotonic()
    if wine:
        up_at = check_now(ctx, icon)
        how = "Check Now (Wine never reports the network's return)"
    else:
        how = "the network's return"
    wait_for("a check once the network is back", lambda: connections() > before,
             BACK_WITHIN_S + 2, 0.05)
    back_after = time.monotonic() - up_at
    check(back_after < BACK_WITHIN_S, f"the check came {back_after:.2f} s after {how}")
    log(f"  a default route up: {how} brought a check {back_after:.2f} s later")
    wait_for("the check's result", lambda: ctx.tray.state(icon) in ("new mail", "no new mail"),
             10)

    route_gone()
    # The system tells the route's going at once, well before the menu's clicks come.
    checked = connections()
    check_now(ctx, icon)
    quiet("Check Now", checked, QUIET_S)
    log("  the route gone: Check Now made no connection and showed no box")
    exit_from_tray(ctx, icon)

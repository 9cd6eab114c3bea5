"""single-instance: one running program per user. With the program hidden in the
tray, a second start shows its window (never a second window or tray icon) and
ends; one more while it shows leaves it shown; a second start with the login
option ends and leaves the window hidden. The exit option ends the running
program as its Exit does, the settings typed meanwhile saved, and ends itself
with 0; with none running it ends at once with 0 and opens no window."""

import subprocess
import time

from harness import (USER, check, check_saved, find_window, first_start_and_typing, log,
                     scenario, wait_for)

TRAY = {"linux": "--tray", "wine": "/tray"}
EXIT = {"linux": "--exit", "wine": "/exit"}


def start_again(ctx, *options, timeout=30):
    """Another start of the program, as a user or the installer makes it: its exit
    code and how long it ran."""
    command = [ctx.args.program, *options]
    if ctx.args.build == "wine":
        command = ["wine", *command]
    started = time.monotonic()
    try:
        ended = subprocess.run(command, env=ctx.env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               timeout=timeout)
    except subprocess.TimeoutExpired:
        check(False, f"the start with {list(options)} did not end within {timeout} s")
    return ended.returncode, time.monotonic() - started


def windows():
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", r"^Mobrik\?$"],
                         capture_output=True, text=True).stdout
    return out.split()


@scenario("single-instance")
def single_instance(ctx):
    args, env, program, tray = ctx.args, ctx.env, ctx.program, ctx.tray
    first_start_and_typing(ctx)
    check(len(tray.icons()) == 1, f"tray icons: {tray.icons()}")

    code, took = start_again(ctx)
    check(code == 0, f"the second start ended with {code}")
    wait_for("the hidden window to show", program.visible, 10)
    check(windows() == [program.window], f"windows 'Mobrik?': {windows()}")
    check(len(tray.icons()) == 1, f"a second tray icon: {tray.icons()}")
    check(program.process.poll() is None, "the running program ended")
    log(f"a second start showed the hidden window and ended ({took:.1f} s, exit code 0); "
        "one window, one tray icon")

    code, _ = start_again(ctx)
    check(code == 0, f"the third start ended with {code}")
    time.sleep(0.5)  # a hide would come within this; the window must stay
    check(program.visible(), "a start while the window shows hid it")
    log("  another start while it shows left it shown")

    program.activate()
    program.keys("Return")
    wait_for("the window to hide", lambda: not program.visible(), 10)
    code, _ = start_again(ctx, TRAY[args.build])
    check(code == 0, f"the start with {TRAY[args.build]} ended with {code}")
    time.sleep(0.5)
    check(not program.visible(), f"a start with {TRAY[args.build]} showed the window")
    log(f"  a start with {TRAY[args.build]} ended quietly; the window stayed hidden")

    start_again(ctx)
    wait_for("the hidden window to show", program.visible, 10)
    program.activate()
    program.type_form({"minutes": "3"})
    code, took = start_again(ctx, EXIT[args.build])
    check(code == 0, f"{EXIT[args.build]} ended with {code}")
    check(program.process.poll() is not None, f"{EXIT[args.build]} ended before the program")
    check(took < 8, f"{EXIT[args.build]} took {took:.1f} s")
    wait_for("the tray icon to go", lambda: not tray.icons(), 10)
    log(f"  {EXIT[args.build]} ended the running program and itself in {took:.1f} s "
        "(exit code 0)")
    check_saved(args, env, "127.0.0.1", USER, 3, 1)

    code, took = start_again(ctx, EXIT[args.build])
    check(code == 0, f"{EXIT[args.build]} with none running ended with {code}")
    check(find_window(r"^Mobrik\?$") is None, "a window showed")
    check(took < 5, f"{EXIT[args.build]} with none running took {took:.1f} s")
    log(f"  {EXIT[args.build]} with none running ended at once ({took:.1f} s, exit code 0)")

"""wake: a check waits on a server that greets and then never answers USER; the
machine wakes from sleep (Linux: logind's PrepareForSleep on a stand-in system bus;
Wine: the window is posted WM_POWERBROADCAST as Windows posts it). The check in
flight is abandoned without its box (its deadline passes unseen), the next check
comes about 15 s after waking, and Exit ends the program at once."""

import os
import subprocess
import time

from harness import (HERE, PASSWORD, USER, StallingServer, check, exit_from_tray,
                     first_start_and_typing, find_window, log, scenario, wait_for)

BOX_TITLE = r"^'Mobrik\?' Connection Error"
# The check after waking comes this long after it (the program's first-check delay).
AFTER_WAKE_S = 15.0
TOLERANCE_S = 2.0


class Logind:
    """tests/e2e/logind-standin.py on the private system bus."""

    def __init__(self, env):
        self.process = subprocess.Popen(
            ["/usr/bin/python3", os.path.join(HERE, "logind-standin.py")], env=env,
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        check(self.process.stdout.readline().strip() == "ready", "the logind stand-in did not start")

    def say(self, word):
        self.process.stdin.write(word + "\n")
        self.process.stdin.flush()
        check(self.process.stdout.readline().strip() == "ok", f"the stand-in did not emit {word}")

    def stop(self):
        self.process.stdin.close()
        self.process.wait(5)


@scenario("wake")
def wake(ctx):
    program, args = ctx.program, ctx.args
    server = StallingServer()
    logind = None
    if args.build == "linux":
        check(os.environ.get("DBUS_SYSTEM_BUS_ADDRESS"), "run in tests/fixtures/with-system-bus.sh")
        logind = Logind(ctx.env)
    try:
        account = {"minutes": "1", "server": f"127.0.0.1:{server.port}", "user": USER,
                   "password": PASSWORD}
        icon, _ = first_start_and_typing(ctx, account)
        wait_for("the first check's USER at the stalling server", lambda: server.user_at, 10)
        first = server.user_at[0]
        log("  Hide and Check checked at once; the server answers nothing")

        # Slept, woken: a laptop's lid closed and opened.
        if logind:
            logind.say("sleep")
            logind.say("wake")
            how = "logind's PrepareForSleep(true), then (false)"
        else:
            check(program.reader.read("!resume").get("posted"), "WM_POWERBROADCAST was not posted")
            how = "WM_POWERBROADCAST with PBT_APMRESUMEAUTOMATIC"
        woke = time.monotonic()
        log(f"  woken {woke - first:.2f} s into the check ({how})")

        # The abandoned check's deadline (15 s after USER) passes without a box; the
        # next check reaches USER about 15 s after waking.
        def next_check():
            check(not find_window(BOX_TITLE),
                  f"an error box opened {time.monotonic() - woke:.2f} s after waking")
            return len(server.user_at) >= 2
        wait_for("the check after waking", next_check, AFTER_WAKE_S + TOLERANCE_S + 3, 0.05)
        after = server.user_at[1] - woke
        check(abs(after - AFTER_WAKE_S) < TOLERANCE_S,
              f"the check after waking came {after:.2f} s after it, not {AFTER_WAKE_S:.0f} s")
        log(f"  no box for the check from before the sleep; the next check {after:.2f} s "
            "after waking")
        exit_from_tray(ctx, icon)
    finally:
        server.close()
        if logind:
            logind.stop()
